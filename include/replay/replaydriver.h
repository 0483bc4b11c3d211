// ReplayDriver: the player's side of one race frame, recorded or replayed,
// through one code path. The window's race state and the tests drive the
// race through it: trigger pulls, mouse motion and the frame's step (with
// the player's DriveInput as the world holds it) go into a ReplayFile as
// they go into the race. Playing a recorded frame applies the same things in
// the same order (tuning changes, trigger pulls, keys, the step), so the
// same inputs with the same frame milliseconds give the same race, bit for
// bit; verify() proves it against the recorded hashes.
//
// Ownership: the driver refers to a RaceWorld it does not own and must not
// outlive; it owns the file it records (written as "<path>.part" and
// renamed to <path> when finished, so a crash never leaves a half replay
// among the finished ones).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include "replay/replayfile.h"

class RaceWorld;

class ReplayDriver
{
public:
    explicit ReplayDriver(RaceWorld& world);
    ~ReplayDriver();   // finishes a recording still open
    ReplayDriver(const ReplayDriver&) = delete;
    ReplayDriver& operator=(const ReplayDriver&) = delete;

    // ---- recording
    // Starts recording the race (set up with `car` on `stage`, with the
    // world's race setup) into `path`.
    // "" or why it cannot (the race then runs unrecorded).
    std::string record(const std::string& path, const std::string& car, unsigned char stage);
    bool               isRecording() const { return file.isWriting(); }
    const std::string& getPath() const { return path; }

    // Chase camera mouse motion, added up until the next frame.
    void addMouseMotion(int x, int y);
    // The player pulled the trigger aimed along `aim` (the chase camera's
    // direction) with the camera's `orientation`: recorded, then fired as
    // the race fires. True when a shot left.
    bool pullTrigger(const Ogre::Vector3& aim, const Ogre::Quaternion& orientation);
    // One race frame of `ms` (at most ReplayFile::MAX_FRAME_MS) with the
    // player's input as the world holds it now: recorded, then stepped.
    void step(unsigned long ms);
    // Ends the recording: its end with the hash after the last frame, the
    // file renamed into place. "" or why it failed (the part file is then
    // removed). Nothing to do when not recording.
    std::string finish();

    // ---- playback
    // The race of `header`: its tuning values applied (the caller keeps and
    // restores its own), `world` set up on its stage by its race setup with
    // its car, the player's car driven by a UserCarBehavior, the others by
    // the computer; its countdown started (the recorded frames begin at GO).
    static void setup(RaceWorld& world, const ReplayHeader& header);
    // One recorded frame: its tuning changes, trigger pulls and keys, then its step.
    static void play(RaceWorld& world, const ReplayFrame& frame);

    struct Check
    {
        bool          verified = false;   // every check byte and hash matched
        std::uint32_t frame = 0;          // the first frame that differs (from 1), or the frame count
        bool          whole = false;      // the difference showed in a whole hash (else a check byte)
        std::uint64_t recorded = 0;       // what the file holds there
        std::uint64_t replayed = 0;       // what the replay gave
    };
    // Counts `world` (set up by setup()) down to GO, then plays every frame
    // of `replay` as fast as it goes and compares each frame's state with
    // the recorded one. `afterFrame`, when given, is called after each frame
    // is played (a report watching the race).
    static Check verify(RaceWorld& world, const ReplayFile& replay, const std::function<void()>& afterFrame = {});

    // ---- the replays folder
    static const std::size_t KEEP = 10;   // finished replays kept
    // "replays/" in the folder of screenshots and replays (GamePaths).
    static std::string folder();
    // A new file name in `inFolder` for a race starting now
    // ("race-YYYYMMDD-HHMMSS.replay", with "-2", "-3" ... when taken).
    static std::string newPath(const std::string& inFolder);
    // Deletes the oldest ".replay" files of `inFolder` until `count` remain,
    // and part files left by a game that ended without finishing one.
    static void keepNewest(const std::string& inFolder, std::size_t count, const std::string& keepPart = "");

private:
    void noteTuning();   // records the console's tuning changes since the last note

    RaceWorld&                       world;      // the race; not owned
    ReplayFile                       file;       // being written while recording
    ReplayFrame                      frame;      // the inputs of the coming frame
    std::array<float, Tuning::COUNT> tuning;     // the values as last recorded
    std::uint64_t                    lastHash;   // state hash after the last recorded frame
    std::string                      path;       // where the finished replay goes
};
