// The ghost's run: recorded from a real race on Track3 at uneven frame
// lengths, written and read back, it stands where the car stood at every
// frame; a file the reader cannot use is refused with one log line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <OgreSceneNode.h>

#include "headlessrace.h"
#include "logcapture.h"
#include "scratchdir.h"

#include "race/aicarbehavior.h"
#include "race/car.h"
#include "race/ghostrecorder.h"
#include "race/ghostrun.h"
#include "race/raceworld.h"
#include "race/usercarbehavior.h"

namespace
{
    GhostRun::Pose poseOf(const Car& car)
    {
        GhostRun::Pose pose;
        pose.position = car.getChassisNode()->_getDerivedPosition();
        pose.orientation = car.getChassisNode()->_getDerivedOrientation();
        return pose;
    }

    // A small good run: three poses along X.
    GhostRun smallRun()
    {
        GhostRun run;
        run.circuit = "Track3";
        run.car = "car1";
        run.laps = 2;
        run.raceTime = 0.08f;
        for (int i = 0; i < 3; ++i)
        {
            GhostRun::Pose pose;
            pose.position = Ogre::Vector3(10.0f * i, 1, -5);
            run.poses.push_back(pose);
        }
        return run;
    }

    // Overwrites four bytes at `at` with the float's raw bytes; the string must already reach that
    // far.
    void putFloat(std::string& bytes, size_t at, float value)
    {
        std::memcpy(&bytes[at], &value, sizeof value);   // the file is little-endian, as this machine
    }
}

// Records a 12 s race of the user car alone, keeping its own copy of every time and pose, then
// saves and loads the ghost and checks that poseAt, at each recorded time, stays within 0.25 world
// units and 3° of the car.
TEST(GhostRun, FollowsTheRecordedRace)
{
    struct Sample
    {
        unsigned long long ms;
        GhostRun::Pose     pose;
    };
    std::vector<Sample> driven;
    // The recorder lives outside the block, so the world and its car are gone before the run is
    // saved and read back.
    GhostRecorder recorder;
    {
        RaceSetup alone;
        alone.opponents = 0;
        RaceWorld world(headless::sceneManager(), 5);
        world.setupRace(1, alone, RaceWorld::carSceneFile("car1"), new UserCarBehavior(), new AICarBehavior());
        world.runCountdown();
        Car& car = *world.getUserCar();
        recorder.start(poseOf(car));
        // Uneven frames, full throttle, steering now and then: the car runs
        // at speed, turns and slides.
        const unsigned long frames[] = {16, 17, 33, 5, 16, 48, 1, 17};
        DriveInput input;
        for (int i = 0; world.getElapsedMs() < 12000; ++i)
        {
            // Full throttle, and a short swerve left, then right, every 2.4 s.
            const int phase = (i / 30) % 8;
            input.keys = static_cast<unsigned char>(DriveInput::ACCELERATE | (phase == 5 ? DriveInput::LEFT : 0) |
                                                    (phase == 6 ? DriveInput::RIGHT : 0));
            world.setUserInput(input);
            world.step(frames[i % 8]);
            // Recorder and test copy get the same time and pose, so any gap found later comes from
            // the ghost.
            recorder.sample(world.getElapsedMs(), poseOf(car));
            driven.push_back(Sample{world.getElapsedMs(), poseOf(car)});
        }
        // Summing the steps between poses shows the car travelled, so the match below is not
        // against a car at rest.
        float path = 0.0f;
        for (size_t i = 1; i < driven.size(); ++i)
            path += (driven[i].pose.position - driven[i - 1].pose.position).length();
        EXPECT_GT(path, 100.0f) << "the car hardly moved";
    }
    const float raceTime = static_cast<float>(driven.back().ms) / 1000.0f;
    ScratchDir folder("ravelin-ghost-");
    const std::string path = folder.path() + "/ghost-Track3-car1.ghost";
    // save returns an empty string on success; the ghost is taken for one lap, with the last
    // sample's time as race time.
    ASSERT_EQ("", recorder.take("Track3", "car1", 1, raceTime).save(path));

    GhostRun run;
    ASSERT_TRUE(run.load(path, "Track3", "car1"));
    EXPECT_EQ(1, run.laps);
    EXPECT_FLOAT_EQ(raceTime, run.raceTime);
    float farthest = 0.0f;
    Ogre::Radian widest(0);
    for (const Sample& sample : driven)
    {
        const GhostRun::Pose ghost = run.poseAt(static_cast<double>(sample.ms) / 1000.0);
        farthest = std::max(farthest, (ghost.position - sample.pose.position).length());
        Ogre::Radian angle;
        Ogre::Vector3 axis;
        (ghost.orientation.Inverse() * sample.pose.orientation).ToAngleAxis(angle, axis);
        if (angle > Ogre::Radian(Ogre::Math::PI))
            angle = Ogre::Radian(Ogre::Math::TWO_PI) - angle;
        widest = std::max(widest, angle);
    }
    EXPECT_LT(farthest, 0.25f) << "world units from the car";
    EXPECT_LT(widest.valueDegrees(), 3.0f);
    // The run is over only after raceTime, not at it.
    EXPECT_FALSE(run.isOver(raceTime));
    EXPECT_TRUE(run.isOver(raceTime + 0.01));
}

// Each bad file is written under the name load expects and loaded into a run that already holds
// smallRun's poses; load must fail, empty the poses and log exactly one "[GhostRun] " line that
// names the reason.
TEST(GhostRun, RefusesAFileItCannotUse)
{
    const std::string good = smallRun().encode();
    // Offsets in `good`: mark 0, version 8, circuit 10 ("Track3"), car 17
    // ("car1"), laps 22, race time 23, interval 27, count 29, poses 33.
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* why;
    };
    // changed overwrites with.size() bytes from `at`, so the file keeps its length; withFloat
    // writes one float at `at`.
    auto changed = [&](size_t at, const std::string& with) { std::string bytes = good; bytes.replace(at, with.size(), with); return bytes; };
    auto withFloat = [&](size_t at, float value) { std::string bytes = good; putFloat(bytes, at, value); return bytes; };
    // Of the truncations, 25 bytes ends inside the race time, which starts at 23, and dropping the
    // last byte cuts into the poses.
    const Case cases[] = {
        {"empty", "", "cut short in the mark"},
        {"another file", changed(0, "RVREPLAY"), "it is not a ghost"},
        {"another version", changed(8, std::string("\x02\x00", 2)), "ghost format 2"},
        {"a path for a name", changed(11, "../../"), "the circuit is not a name"},
        {"no laps", changed(22, std::string(1, '\0')), "lap count 0"},
        {"a time below zero", withFloat(23, -1.0f), "not a time in seconds"},
        {"a time not a number", withFloat(23, std::nanf("")), "not a time in seconds"},
        {"no interval", changed(27, std::string("\x00\x00", 2)), "interval of 0 ms"},
        {"one pose", changed(29, std::string("\x01\x00\x00\x00", 4)), "holds 1 poses"},
        {"cut in the header", good.substr(0, 25), "cut short in the race time"},
        {"cut in the poses", good.substr(0, good.size() - 1), "cut short in the poses"},
        {"bytes after the poses", good + "x", "1 bytes after its poses"},
        {"a place not a number", withFloat(33 + 4, std::nanf("")), "pose 0 is not a place"},
        {"no orientation", withFloat(33 + 28 + 12, 0.0f), "pose 1 has no orientation"},
    };
    ScratchDir folder("ravelin-ghost-");
    for (const Case& bad : cases)
    {
        SCOPED_TRACE(bad.name);
        const std::string path = folder.write("ghost-Track3-car1.ghost", bad.bytes);
        // A fresh capture for each case, so the count covers only this load.
        LogCapture log;
        GhostRun run = smallRun();
        EXPECT_FALSE(run.load(path, "Track3", "car1"));
        EXPECT_TRUE(run.poses.empty());
        EXPECT_EQ(1, log.count("[GhostRun] ")) << log.all();
        EXPECT_TRUE(log.contains(bad.why)) << log.all();
    }

    // Good bytes, but another car's ghost, or no file at all.
    const std::string path = folder.write("ghost-Track3-car1.ghost", good);
    GhostRun run;
    // decode reads bytes without a file and returns an empty string when they are good.
    ASSERT_EQ("", run.decode(good));
    EXPECT_EQ(3u, run.poses.size());
    LogCapture log;
    // A file for another car is refused, and so is a missing one; both log under "[GhostRun] no
    // ghost: ".
    EXPECT_FALSE(run.load(path, "Track3", "car2"));
    EXPECT_FALSE(run.load(folder.path() + "/none.ghost", "Track3", "car1"));
    EXPECT_EQ(2, log.count("[GhostRun] no ghost: ")) << log.all();
    EXPECT_TRUE(log.contains("the ghost of car1 on Track3, not of car2 on Track3")) << log.all();
}
