// ReplayFile: one recorded race on disk. What set the race up (the program
// version, the seed of its random generator, the player's car, the stage,
// the race setup and the tuning values) and, frame by frame, what drove the
// player's car: the frame's milliseconds, the six driving keys and a gamepad's
// steering, throttle and brake amounts, the chase camera's mouse
// motion, each pull of the trigger with its aim, and tuning changes made from
// the console. After every frame a check byte (the low byte of the race's
// state hash), after every HASH_INTERVAL frames and at the end the whole
// hash, so a replay can prove it is the same race. docs/replays.md has the
// byte layout.
//
// Writing streams to a std::ofstream while the race runs (create, addFrame
// for each frame, finish); reading takes a whole file and checks every byte
// against the layout before anything uses it: a file of another format or
// program version, a truncated or a corrupt one is refused with one reason
// and the object is left empty.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "race/racesetup.h"
#include "race/tuning.h"

struct ReplayHeader
{
    std::string   programVersion;   // the ravelin that recorded it ("1.0.0")
    std::uint64_t seed = 0;         // the race's random generator
    std::string   car;              // the player's car: "car1", "car2" or "car3"
    unsigned char stage = 1;        // 1: Track3, 0: the plain stage
    RaceSetup     setup;            // circuit, opponents, laps, difficulty
    std::array<float, Tuning::COUNT> tuning{};   // every tuning value when the race began
};

// A pull of the trigger: where the chase camera looked (the shot's aim) and
// its orientation (the projectile's), as the race received them.
struct ReplayShot
{
    float aim[3];           // x, y, z
    float orientation[4];   // w, x, y, z
};

struct ReplayTuning
{
    unsigned char id;    // Tuning::Id
    float         value;
};

struct ReplayFrame
{
    unsigned char             ms = 0;       // race time this frame stepped, 0..MAX_FRAME_MS
    unsigned char             keys = 0;     // DriveInput key bits held while it stepped
    signed char               steer = 0;    // DriveInput's analog amounts while it stepped
    unsigned char             throttle = 0;
    unsigned char             brake = 0;
    std::int16_t              mouseX = 0;   // chase camera mouse motion since the last frame
    std::int16_t              mouseY = 0;
    std::vector<ReplayTuning> tuning;       // console changes before it, in order
    std::vector<ReplayShot>   shots;        // trigger pulls before it, in order
    unsigned char             check = 0;    // low byte of the state hash after it
};

class ReplayFile
{
public:
    static const char          MAGIC[8];              // "RVREPLAY"
    static constexpr std::uint16_t FORMAT_VERSION = 3;   // 2: the analog amounts; 3: the race setup
    static constexpr unsigned  HASH_INTERVAL = 60;    // frames between two whole hashes
    static constexpr unsigned  MAX_FRAME_MS = 250;    // the race's longest frame
    static constexpr std::size_t MAX_FILE_BYTES = 64u << 20;   // larger is refused unread

    ReplayFile() = default;
    ReplayFile(const ReplayFile&) = delete;
    ReplayFile& operator=(const ReplayFile&) = delete;
    ReplayFile(ReplayFile&&) = default;
    ReplayFile& operator=(ReplayFile&&) = default;

    // ---- reading: "" when the file is whole and of this version, else the
    // reason it is refused (one line); a refused file leaves this empty.
    std::string load(const std::string& path);
    std::string parse(const std::string& bytes);

    // ---- writing, as the race runs. create() writes the header to `path`;
    // addFrame() appends one frame and, when `frameHash` is due
    // (hashDue(frame count)), its whole hash; finish() appends the end with
    // the final hash and closes the file. Each returns "" or why the file
    // cannot be written.
    std::string create(const std::string& path, const ReplayHeader& header);
    std::string addFrame(const ReplayFrame& frame, std::uint64_t frameHash);
    std::string finish(std::uint64_t finalHash);
    bool        isWriting() const { return out.is_open(); }

    // Whether the whole hash follows frame `frameNumber` (counted from 1).
    static bool hashDue(std::uint32_t frameNumber) { return frameNumber % HASH_INTERVAL == 0; }

    // The header of a race that starts now: this program's version and
    // every current tuning value.
    static ReplayHeader headerNow(std::uint64_t seed, const std::string& car, unsigned char stage,
                                  const RaceSetup& setup = RaceSetup());

    // ---- what a read file holds (and what a written one has had)
    ReplayHeader               header;
    std::vector<ReplayFrame>   frames;
    std::vector<std::uint64_t> hashes;         // after frame HASH_INTERVAL, 2 * HASH_INTERVAL, ...
    std::uint64_t              finalHash = 0;  // after the last frame
    std::uint32_t              frameCount = 0; // frames written or read
    std::vector<std::uint32_t> frameOffsets;   // where each read frame starts in the file

private:
    std::ofstream out;        // the file being written; closed when not writing
    std::string   outPath;    // its path, for messages
};
