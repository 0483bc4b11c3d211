// Record and replay: a race driven by scripted keys, a gamepad's stick and
// triggers, trigger pulls, mouse motion and a console tuning change goes through the driver the window
// uses, into a file; replayed it is the same race, frame by frame, in
// process and through "ravelin --replay FILE --headless"; a one-byte change
// of its input is caught at the frame it changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <OgreSceneNode.h>
#include <nlohmann/json.hpp>

#include "gamerun.h"
#include "headlessrace.h"

#include "program/headlessrunner.h"
#include "race/aicarbehavior.h"
#include "race/car.h"
#include "race/raceledger.h"
#include "race/raceworld.h"
#include "race/tuning.h"
#include "race/usercarbehavior.h"
#include "racescreen/drivingkeys.h"
#include "racescreen/gamepaddriving.h"
#include "replay/replaydriver.h"
#include "replay/replayfile.h"
#include "scratchdir.h"

namespace
{
    const std::uint64_t SEED   = 23;
    const int           FRAMES = 900;   // 15 s at 60 frames a second
    const int           EDITED = 401;   // the frame (from 1) whose input the tests change: keys only
    const int           ANALOG = 721;   // a frame (from 1) driven by the pad alone

    // A path in the program's scratch folder, which goes when the program ends.
    std::string scratch(const std::string& name)
    {
        static const ScratchDir folder("ravelin_replay_");
        return folder.path() + "/" + name;
    }

    // A driving key pressed or let go as the race forwards it.
    void key(RaceWorld& world, DrivingKeys& keys, OIS::KeyCode code, bool down)
    {
        down ? keys.press(code) : keys.release(code);
        world.setUserInput(keys.input());
    }

    // The keys and the pad together, as the race hands them to the car.
    void hand(RaceWorld& world, const DrivingKeys& keys, const GamepadDriving& pad)
    {
        DriveInput input = keys.input();
        input.keys |= pad.input().keys;
        input.steer = pad.input().steer;
        input.throttle = pad.input().throttle;
        input.brake = pad.input().brake;
        world.setUserInput(input);
    }

    // The player's script: full throttle with a few turns, a boost and a
    // brake, then a stretch on the pad alone (part throttle, part lock, the
    // left trigger), the trigger pulled every second along the car's nose,
    // the camera moved, and the shot speed changed from the console mid-race.
    // Frames alternate 16 and 17 ms as a 60 Hz display gives them.
    void recordRace(const std::string& path, const RaceSetup& setup = RaceSetup())
    {
        RaceWorld world(headless::sceneManager(), SEED);
        world.setupRace(1, setup, RaceWorld::carSceneFile("car2"), new UserCarBehavior(), new AICarBehavior());
        // As the window does: the countdown, then the recording from GO.
        world.startCountdown();
        while (world.isCountingDown())
            world.countdownStep();
        ReplayDriver driver(world);
        ASSERT_EQ("", driver.record(path, "car2", 1));
        DrivingKeys keys;
        GamepadDriving pad;
        key(world, keys, OIS::KC_W, true);
        for (int f = 0; f < FRAMES; ++f)
        {
            if (f == 120) key(world, keys, OIS::KC_A, true);
            if (f == 150) key(world, keys, OIS::KC_A, false);
            if (f == 250) key(world, keys, OIS::KC_LSHIFT, true);
            if (f == 320) key(world, keys, OIS::KC_LSHIFT, false);
            if (f == 500) key(world, keys, OIS::KC_D, true);
            if (f == 530) key(world, keys, OIS::KC_D, false);
            if (f == 600) key(world, keys, OIS::KC_S, true);
            if (f == 640) key(world, keys, OIS::KC_S, false);
            if (f == 700)
            {
                keys.release(OIS::KC_W);
                pad.axisMoved(GamepadDriving::THROTTLE_AXIS, 9000);
                pad.axisMoved(GamepadDriving::STEER_AXIS, -21000);
                hand(world, keys, pad);
            }
            if (f == 760)
            {
                pad.axisMoved(GamepadDriving::THROTTLE_AXIS, GamepadDriving::AXIS_LOWEST);
                pad.axisMoved(GamepadDriving::BRAKE_AXIS, 0);
                pad.axisMoved(GamepadDriving::STEER_AXIS, 12000);
                hand(world, keys, pad);
            }
            if (f == 800)
            {
                pad.releaseAll();
                key(world, keys, OIS::KC_W, true);
            }
            if (f == 450)
            {
                std::string error;
                ASSERT_TRUE(Tuning::set("shot_speed", "150", error)) << error;
            }
            if (f % 60 == 30)
            {
                Ogre::SceneNode* chassis = world.getUserCar()->getChassisNode();
                driver.pullTrigger(chassis->_getDerivedOrientation() * Ogre::Vector3::UNIT_Z,
                                   chassis->_getDerivedOrientation());
            }
            if (f % 7 == 0)
                driver.addMouseMotion(3, -2);
            driver.step(f % 3 == 2 ? 17 : 16);
        }
        ASSERT_EQ("", driver.finish());
        Tuning::reset();
    }

    class Replay : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            path = scratch("race.replay");
            recordRace(path);
        }
        static void TearDownTestSuite() { std::remove(path.c_str()); }

        // Three opponents over two laps: a field the header must bring back.
        static RaceSetup field()
        {
            RaceSetup setup;
            setup.opponents = 3;
            setup.laps = 2;
            setup.difficulty = RaceSetup::EASY;
            return setup;
        }

        // Replays `file` in process as the headless check does.
        static ReplayDriver::Check check(const ReplayFile& file)
        {
            RaceWorld world(headless::sceneManager(), file.header.seed);
            ReplayDriver::setup(world, file.header);
            const ReplayDriver::Check result = ReplayDriver::verify(world, file);
            Tuning::reset();
            return result;
        }

        // The recorded file with one byte of frame `frame` (from 1) changed:
        // `offset` bytes into the frame, set to `value`.
        static std::string edited(int frame, int offset, unsigned char value)
        {
            ReplayFile file;
            EXPECT_EQ("", file.load(path));
            std::string bytes = readFile(path);
            bytes[file.frameOffsets.at(frame - 1) + offset] = static_cast<char>(value);
            const std::string out = scratch("edited.replay");
            std::ofstream(out, std::ios::binary) << bytes;
            return out;
        }

        static std::string path;
    };
    std::string Replay::path;
}

TEST_F(Replay, RecordedRaceReplaysBitForBit)
{
    ReplayFile file;
    ASSERT_EQ("", file.load(path));
    EXPECT_EQ(SEED, file.header.seed);
    EXPECT_EQ("car2", file.header.car);
    ASSERT_EQ(static_cast<size_t>(FRAMES), file.frames.size());
    EXPECT_EQ(static_cast<size_t>(FRAMES / ReplayFile::HASH_INTERVAL), file.hashes.size());
    // The script reached the file: keys, pulls, the tuning change and mouse motion.
    EXPECT_EQ(DriveInput::ACCELERATE | DriveInput::LEFT, file.frames[130].keys);
    EXPECT_EQ(1u, file.frames[30].shots.size());
    ASSERT_EQ(1u, file.frames[450].tuning.size());
    EXPECT_EQ(Tuning::SHOT_SPEED, file.frames[450].tuning[0].id);
    EXPECT_EQ(3, file.frames[0].mouseX);
    const ReplayFrame& analog = file.frames[ANALOG - 1];
    EXPECT_EQ(0, analog.keys);
    EXPECT_EQ(GamepadDriving::pedalFor(9000), analog.throttle);
    EXPECT_EQ(GamepadDriving::steerFor(-21000, 0.15, 1.0), analog.steer);
    EXPECT_LT(analog.steer, 0);
    EXPECT_EQ(GamepadDriving::pedalFor(0), file.frames[770].brake);
    RecordProperty("replay_bytes", static_cast<int>(readFile(path).size()));   // for the size figure

    const ReplayDriver::Check result = check(file);
    EXPECT_TRUE(result.verified) << "differs at frame " << result.frame;
    EXPECT_EQ(static_cast<std::uint32_t>(FRAMES), result.frame);
    EXPECT_EQ(file.finalHash, result.replayed);

    // The command line's check gives the same answer in another process.
    const std::string err = scratch("err.txt");
    const GameRun run = runGame("--replay '" + path + "' --headless", err);
    EXPECT_EQ(0, run.status) << run.out << readFile(err);
    EXPECT_EQ(0u, run.out.find("replay verified: 900 frames")) << run.out;
    std::remove(err.c_str());
}

TEST_F(Replay, FieldRaceReplaysBitForBit)
{
    const std::string fieldPath = scratch("field.replay");
    recordRace(fieldPath, field());
    ReplayFile file;
    ASSERT_EQ("", file.load(fieldPath));
    EXPECT_TRUE(file.header.setup == field()) << file.header.setup.describe();

    RaceWorld world(headless::sceneManager(), file.header.seed);
    ReplayDriver::setup(world, file.header);
    ASSERT_EQ(4u, world.getCars().size());
    EXPECT_EQ("aiCar3", world.getCars().back()->getName());
    EXPECT_EQ(2, world.getCars().back()->getLapCount());
    const ReplayDriver::Check result = ReplayDriver::verify(world, file);
    Tuning::reset();
    EXPECT_TRUE(result.verified) << "differs at frame " << result.frame;
    EXPECT_EQ(static_cast<std::uint32_t>(FRAMES), result.frame);

    // Its report, written by "--replay FILE --headless --report FILE", is
    // the report of that race: every car, its laps and gates, its end.
    const std::string report = scratch("field.json");
    const std::string err = scratch("err_field.txt");
    const GameRun run = runGame("--replay '" + fieldPath + "' --headless --quiet --report '" + report + "'", err);
    EXPECT_EQ(0, run.status) << run.out << readFile(err);
    const nlohmann::json r = nlohmann::json::parse(readFile(report), nullptr, false);
    ASSERT_TRUE(r.is_object()) << readFile(report);
    EXPECT_EQ(3, r["setup"]["opponents"]);
    EXPECT_EQ(2, r["setup"]["laps"]);
    char finalHash[17];
    std::snprintf(finalHash, sizeof finalHash, "%016llx", static_cast<unsigned long long>(file.finalHash));
    EXPECT_EQ(finalHash, r["final_hash"]);
    EXPECT_NEAR(FRAMES / 60.0, r["simulated_seconds"].get<double>(), 0.5);
    ASSERT_EQ(world.getCars().size(), r["cars"].size());
    for (size_t i = 0; i < world.getCars().size(); ++i)
    {
        const Car* car = world.getCars()[i];
        const nlohmann::json& reported = r["cars"][i];
        SCOPED_TRACE(car->getName());
        EXPECT_EQ(car->getName(), reported["name"]);
        EXPECT_EQ(car->getLapsDone(), reported["laps"]);
        EXPECT_EQ(car->getLedger().getGates().size(), reported["gates"].size());
    }
    // The report watched the race being driven, not a field standing on the grid.
    size_t gates = 0;
    for (const nlohmann::json& car : r["cars"])
        gates += car["gates"].size();
    EXPECT_GT(gates, 0u);
    EXPECT_GT(r["cars"][0]["distance"].get<double>(), 10.0);
    std::remove(report.c_str());
    std::remove(err.c_str());
    std::remove(fieldPath.c_str());
}

// Keys are read by the car's behaviour after the frame's physics step, so a
// key changed in frame N moves the car from frame N + 1; a frame's length
// changes that frame's own step. The check byte (the low byte of the state
// hash) may by chance agree once, so the report may come one frame later.
TEST_F(Replay, OneByteOfInputChangedIsCaughtAtTheFrameItChanges)
{
    // A pad's frame: ms, keys (extras follow), extras, steer, throttle, brake.
    const struct { const char* what; int frame; int offset; unsigned char value; int from; int to; } rows[] = {
        { "throttle released",         EDITED, 1, 0,   EDITED + 1, EDITED + 2 },
        { "a frame 4 ms longer",       EDITED, 0, 20,  EDITED,     EDITED + 1 },
        { "the stick eased off",       ANALOG, 3, 0xC0, ANALOG + 1, ANALOG + 2 },
        { "the right trigger pressed", ANALOG, 4, 200, ANALOG + 1, ANALOG + 2 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        const std::string changed = edited(row.frame, row.offset, row.value);
        ReplayFile file;
        ASSERT_EQ("", file.load(changed));
        const ReplayDriver::Check result = check(file);
        EXPECT_FALSE(result.verified);
        EXPECT_GE(static_cast<int>(result.frame), row.from);
        EXPECT_LE(static_cast<int>(result.frame), row.to);

        const std::string err = scratch("err.txt");
        const GameRun run = runGame("--replay '" + changed + "' --headless", err);
        EXPECT_EQ(HeadlessRunner::EXIT_REPLAY_DIFFERS, run.status) << run.out << readFile(err);
        EXPECT_EQ(0u, run.out.find("replay differs at frame " + std::to_string(result.frame) + " of 900"))
            << run.out;
        std::remove(err.c_str());
        std::remove(changed.c_str());
    }
}

TEST(ReplayFolder, KeepsTheTenNewestAndNoPartFiles)
{
    namespace fs = std::filesystem;
    const fs::path folder = scratch("folder");
    fs::create_directories(folder);
    const auto now = fs::file_time_type::clock::now();
    for (int i = 0; i < 12; ++i)
    {
        const fs::path file = folder / ("race-" + std::to_string(100 + i) + ".replay");
        std::ofstream(file) << i;
        fs::last_write_time(file, now - std::chrono::minutes(60 - i));
    }
    std::ofstream(folder / "race-old.replay.part") << "crashed";
    std::ofstream(folder / "notes.txt") << "mine";
    const std::string fresh = ReplayDriver::newPath(folder.string());
    std::ofstream(fresh) << "new";

    ReplayDriver::keepNewest(folder.string(), ReplayDriver::KEEP);
    EXPECT_FALSE(fs::exists(folder / "race-100.replay"));
    EXPECT_FALSE(fs::exists(folder / "race-101.replay"));
    EXPECT_FALSE(fs::exists(folder / "race-102.replay"));
    EXPECT_TRUE(fs::exists(folder / "race-103.replay"));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_FALSE(fs::exists(folder / "race-old.replay.part"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    // A second race in the same second gets its own name.
    EXPECT_NE(fresh, ReplayDriver::newPath(folder.string()));
    fs::remove_all(folder);
}
