/*
 * Records the player's race into a replay file and plays replays back through a RaceWorld. While
 * recording, everything that feeds the simulation goes into the pending frame: tuning changes,
 * trigger pulls and each step's drive input. step then advances the world, hands the frame with
 * the resulting state hash to ReplayFile and starts a fresh frame. Bytes go to a ".part" file,
 * which finish renames to the final path only when every write succeeded; a failure deletes it.
 * The playback helpers set a world up from a header, feed it frames in the recorded order and
 * compare its state hashes with the stored ones. The folder helpers name new replays and prune old
 * ones.
 */
#include "replay/replaydriver.h"

#include "core/gamepaths.h"
#include "core/log.h"
#include "race/aicarbehavior.h"
#include "race/raceworld.h"
#include "race/usercarbehavior.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    const char* const EXTENSION = ".replay";
    const char* const PART      = ".part";

    void log(const std::string& text)
    {
        Log::line("ReplayDriver", text);
    }

    bool endsWith(const std::string& text, const std::string& end)
    {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }

    // Saturates to the int16 range: 32000 + 1000 = 33000 is stored as 32767.
    std::int16_t clamp16(long value)
    {
        return static_cast<std::int16_t>(std::max(-32768L, std::min(32767L, value)));
    }

}

ReplayDriver::ReplayDriver(RaceWorld& world)
    : world(world), tuning{}, lastHash(0)
{
}

ReplayDriver::~ReplayDriver()
{
    // A recording still open when the driver goes away is ended and renamed like any other.
    if (isRecording())
        finish();
}

// ============================================================================
// Recording
// ============================================================================

std::string ReplayDriver::record(const std::string& finalPath, const std::string& car, unsigned char stage)
{
    // path is the final name; the data is written to path + PART until finish renames it.
    path = finalPath;
    frame = ReplayFrame();
    const ReplayHeader header = ReplayFile::headerNow(world.getSeed(), car, stage, world.getSetup());
    // The snapshot matches the header, so noteTuning records only the changes made after this
    // point.
    tuning = header.tuning;
    // Without any frame, finish writes the hash of the state at the start.
    lastHash = world.stateHash();
    return file.create(path + PART, header);
}

void ReplayDriver::noteTuning()
{
    // Each tuning value is compared with the last one recorded. A difference is added to the
    // pending frame as an (id, value) pair and becomes the new reference.
    for (int i = 0; i < Tuning::COUNT; ++i)
    {
        const float now = Tuning::get(static_cast<Tuning::Id>(i));
        if (now != tuning[i])
        {
            frame.tuning.push_back(ReplayTuning{static_cast<unsigned char>(i), now});
            tuning[i] = now;
        }
    }
}

void ReplayDriver::addMouseMotion(int x, int y)
{
    // The sum is widened to long before adding, so it cannot overflow before it is saturated.
    // Motion accumulates over the whole frame.
    frame.mouseX = clamp16(static_cast<long>(frame.mouseX) + x);
    frame.mouseY = clamp16(static_cast<long>(frame.mouseY) + y);
}

bool ReplayDriver::pullTrigger(const Ogre::Vector3& aim, const Ogre::Quaternion& orientation)
{
    if (isRecording())
    {
        // Tuning is noted before the shot because play applies a frame's tuning before its shots.
        noteTuning();
        ReplayShot shot{{aim.x, aim.y, aim.z}, {orientation.w, orientation.x, orientation.y, orientation.z}};
        frame.shots.push_back(shot);
    }
    // The shot is fired whether or not a recording is running.
    return world.fireUserShot(aim, orientation);
}

void ReplayDriver::step(unsigned long ms)
{
    // The cap applies to recording and to plain play alike, so the world always steps by the
    // amount that fits the frame's ms byte and that playback will use.
    ms = std::min<unsigned long>(ms, ReplayFile::MAX_FRAME_MS);
    if (!isRecording())
    {
        world.step(ms);
        return;
    }
    noteTuning();
    frame.ms = static_cast<unsigned char>(ms);
    // The input is captured before the step, matching play, which sets the input and then steps.
    const DriveInput& input = world.getUserInput();
    frame.keys = input.keys;
    frame.steer = input.steer;
    frame.throttle = input.throttle;
    frame.brake = input.brake;
    world.step(ms);
    // The hash is taken after the step, which is where verify takes it after each played frame.
    lastHash = world.stateHash();
    const std::string problem = file.addFrame(frame, lastHash);
    // A fresh frame keeps mouse motion, shots and tuning from carrying into the next step.
    frame = ReplayFrame();
    if (!problem.empty())
    {
        log("recording stopped: " + problem);
        // On a write failure the writer and its partial file are discarded. world.step has already
        // run, so the race itself goes on.
        file = ReplayFile();
        std::error_code error;
        fs::remove(path + PART, error);
    }
}

std::string ReplayDriver::finish()
{
    if (!isRecording())
        return std::string();
    const std::string part = path + PART;
    // file.finish writes the end mark with the hash taken after the last recorded step.
    std::string problem = file.finish(lastHash);
    std::error_code error;
    if (problem.empty())
    {
        // The error_code overloads report failure instead of throwing, and the rename happens only
        // when writing succeeded.
        fs::rename(part, path, error);
        if (error)
            problem = "cannot rename " + part + " to " + path + " (" + error.message() + ")";
    }
    // A failed finish or rename leaves no .part file behind.
    if (!problem.empty())
        fs::remove(part, error);
    return problem;
}

// ============================================================================
// Playback
// ============================================================================

void ReplayDriver::setup(RaceWorld& world, const ReplayHeader& header)
{
    // The recorded tuning is restored before setupRace, so the race is built with the values it
    // was recorded with.
    for (int i = 0; i < Tuning::COUNT; ++i)
        Tuning::setValue(static_cast<Tuning::Id>(i), header.tuning[i]);
    world.setupRace(header.stage, header.setup, RaceWorld::carSceneFile(header.car), new UserCarBehavior(),
                    new AICarBehavior());
    world.startCountdown();
}

void ReplayDriver::play(RaceWorld& world, const ReplayFrame& frame)
{
    // The order matches recording: tuning first, then shots, then the drive input, then the step.
    for (const ReplayTuning& change : frame.tuning)
        Tuning::setValue(static_cast<Tuning::Id>(change.id), change.value);
    for (const ReplayShot& shot : frame.shots)
        world.fireUserShot(Ogre::Vector3(shot.aim[0], shot.aim[1], shot.aim[2]),
                           Ogre::Quaternion(shot.orientation[0], shot.orientation[1], shot.orientation[2],
                                            shot.orientation[3]));
    DriveInput input;
    input.keys = frame.keys;
    input.steer = frame.steer;
    input.throttle = frame.throttle;
    input.brake = frame.brake;
    world.setUserInput(input);
    world.step(frame.ms);
}

ReplayDriver::Check ReplayDriver::verify(RaceWorld& world, const ReplayFile& replay,
                                         const std::function<void()>& afterFrame)
{
    Check check;
    world.runCountdown();   // the recording starts at GO
    // With zero frames this hash, taken right after the countdown, is the one compared with
    // finalHash.
    std::uint64_t hash = world.stateHash();
    for (std::uint32_t i = 0; i < replay.frames.size(); ++i)
    {
        const ReplayFrame& frame = replay.frames[i];
        const std::uint32_t number = i + 1;
        play(world, frame);
        if (afterFrame)
            afterFrame();
        hash = world.stateHash();
        // Every frame stores the low byte of the hash taken after it, so a drift is caught at the
        // first frame it appears in. The frame number reported is counted from 1.
        if ((hash & 0xFF) != frame.check)
        {
            check.frame = number;
            check.recorded = frame.check;
            check.replayed = hash & 0xFF;
            return check;
        }
        // The stored full hashes come one per HASH_INTERVAL frames, in order. On a frame where
        // hashDue holds, frame number n maps to entry n / HASH_INTERVAL - 1; for example, frame 2
        // * HASH_INTERVAL reads hashes[1].
        if (ReplayFile::hashDue(number) && replay.hashes[number / ReplayFile::HASH_INTERVAL - 1] != hash)
        {
            check.frame = number;
            check.whole = true;
            check.recorded = replay.hashes[number / ReplayFile::HASH_INTERVAL - 1];
            check.replayed = hash;
            return check;
        }
    }
    // Once every frame has matched, frame reports the total count, including for a final-hash
    // mismatch.
    check.frame = static_cast<std::uint32_t>(replay.frames.size());
    if (hash != replay.finalHash)
    {
        check.whole = true;
        check.recorded = replay.finalHash;
        check.replayed = hash;
        return check;
    }
    check.verified = true;
    check.recorded = check.replayed = hash;
    return check;
}

// ============================================================================
// The replays folder
// ============================================================================

std::string ReplayDriver::folder()
{
    return GamePaths::dataFolder() + "replays/";
}

std::string ReplayDriver::newPath(const std::string& inFolder)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a caller-owned struct rather than a shared static one.
    localtime_r(&now, &local);
    char stamp[32];
    // The stamp runs from the year down to the second, so names sort in time order.
    std::strftime(stamp, sizeof(stamp), "race-%Y%m%d-%H%M%S", &local);
    const fs::path base = fs::path(inFolder) / stamp;
    std::error_code error;
    std::string candidate = base.string() + EXTENSION;
    // Two races in the same second get -2, -3 and so on, until neither the replay nor its .part
    // name exists.
    for (int n = 2; fs::exists(candidate, error) || fs::exists(candidate + PART, error); ++n)
        candidate = base.string() + "-" + std::to_string(n) + EXTENSION;
    return candidate;
}

void ReplayDriver::keepNewest(const std::string& inFolder, std::size_t count, const std::string& keepPart)
{
    std::error_code error;
    std::vector<std::pair<fs::file_time_type, fs::path>> replays;
    for (fs::directory_iterator it(inFolder, error), end; !error && it != end; it.increment(error))
    {
        if (!it->is_regular_file(error))
            continue;
        const fs::path& file = it->path();
        const std::string name = file.string();
        // Leftover .part files from recordings that never finished are deleted, except keepPart,
        // which is spared.
        if (endsWith(name, std::string(EXTENSION) + PART) && name != keepPart)
        {
            fs::remove(file, error);
            error.clear();
        }
        else if (endsWith(name, EXTENSION))
            replays.emplace_back(fs::last_write_time(file, error), file);
    }
    // Replays are deleted only when there are more than count of them.
    if (replays.size() <= count)
        return;
    // Oldest first; names (time stamps) decide between equal times.
    std::sort(replays.begin(), replays.end());
    // Deletes the size - count oldest replays: with 7 replays and a count of 5, entries 0 and 1
    // go.
    for (std::size_t i = 0; i + count < replays.size(); ++i)
    {
        fs::remove(replays[i].second, error);
        if (error)
            log("cannot delete the old replay " + replays[i].second.string() + " (" + error.message() + ")");
        error.clear();
    }
}
