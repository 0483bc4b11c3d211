// Replay files the reader must refuse: each row damages one part of a small
// valid replay (header, frames, end) and the reader gives its one reason and
// keeps nothing of the file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "corruption.h"

#include "core/version.h"
#include "race/driveinput.h"
#include "replay/replayfile.h"

namespace
{

    // Two frames: throttle with one trigger pull and a pad's amounts, then nothing held.
    std::string validReplay(const ScratchDir& dir)
    {
        // The replay is written by the writer itself, so the damage rows start from bytes the
        // reader accepts.
        const std::string path = dir.path() + "/valid.replay";
        ReplayFile file;
        // Each writer call returns a reason, and an empty one means it succeeded; the same rule
        // holds for parse and load below.
        EXPECT_EQ("", file.create(path, ReplayFile::headerNow(5, "car1", 1)));
        ReplayFrame first;
        first.ms = 16;
        first.keys = DriveInput::ACCELERATE;
        first.steer = -40;
        first.throttle = 200;
        // One shot gives the first frame a non-empty list of trigger pulls, the list the
        // no-trigger-pulls row empties.
        first.shots.push_back(ReplayShot{{0, 0, 1}, {1, 0, 0, 0}});
        EXPECT_EQ("", file.addFrame(first, 0x1234));
        ReplayFrame second;
        second.ms = 17;
        EXPECT_EQ("", file.addFrame(second, 0x5678));
        // finish gets the same value as the last frame's addFrame.
        EXPECT_EQ("", file.finish(0x5678));
        std::ifstream in(path, std::ios::binary);
        // The whole file is read back byte for byte, so each row damages its own copy of the real
        // layout.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void putFloat(std::string& bytes, size_t at, float value)
    {
        // memcpy stores the float's raw bytes at any offset, in the machine's byte order, without
        // needing an aligned store.
        std::memcpy(&bytes[at], &value, sizeof(value));
    }
}

TEST(CorruptReplayFile, IsRefusedWithOneReasonAndNothingKept)
{
    ScratchDir dir;
    const std::string valid = validReplay(dir);
    ReplayFile good;
    // The undamaged bytes must parse and give back what was written, so every refusal below comes
    // from the damage alone.
    ASSERT_EQ("", good.parse(valid));
    ASSERT_EQ(2u, good.frames.size());
    ASSERT_EQ(1u, good.frames[0].shots.size());
    ASSERT_EQ(-40, good.frames[0].steer);
    ASSERT_EQ(200, good.frames[0].throttle);

    const size_t v = std::strlen(Version::NUMBER);   // the program version's length
    // Header fields follow the version text, so their offsets shift by its length: with a
    // 5-character version, car is 25 and car + 3 is 28, the digit of 'car1' the row turns into
    // 'car9'; circuit + 6 is likewise the '3' of 'Track3', after its length byte.
    const size_t car = 20 + v, stage = 24 + v, circuit = 25 + v;   // circuit: its length, then "Track3"
    const size_t opponents = 32 + v, laps = 33 + v, difficulty = 34 + v, tuning = 35 + v;
    // The parsed valid file reports where its first frame begins, so the frame rows need no offset
    // arithmetic of their own.
    const size_t f = good.frameOffsets[0];                   // the first frame
    const size_t end = valid.size() - 13;                    // the end mark

    // Each row names the damage, applies it to a byte string and gives text the refusal must
    // contain.
    const struct
    {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* reason;
    } rows[] = {
        { "empty file",              [](std::string& b) { b.clear(); },                       "not a Ravelin replay" },
        { "another kind of file",    [](std::string& b) { b = reliability::garbage(300); },   "not a Ravelin replay" },
        { "wrong mark",              [](std::string& b) { b[0] = 'X'; },                      "not a Ravelin replay" },
        { "another format version",  [](std::string& b) { b[8] = 4; },                        "replay format 4" },
        { "the format before setups", [](std::string& b) { b[8] = 2; },                       "replay format 2" },
        { "another program version", [](std::string& b) { b[11] = '9'; },                     "recorded by ravelin 9" },
        { "unknown car",             [&](std::string& b) { b[car + 3] = '9'; },               "no car is called 'car9'" },
        { "unknown stage",           [&](std::string& b) { b[stage] = 7; },                   "no stage 7" },
        { "unknown circuit",         [&](std::string& b) { b[circuit + 6] = '9'; },           "no circuit is called 'Track9'" },
        { "circuit length",          [&](std::string& b) { b[circuit] = 0; },                 "the circuit has length 0" },
        { "too many opponents",      [&](std::string& b) { b[opponents] = 6; },               "6 opponents" },
        { "no laps",                 [&](std::string& b) { b[laps] = 0; },                    "0 laps" },
        { "unknown difficulty",      [&](std::string& b) { b[difficulty] = 3; },              "no difficulty 3" },
        { "tuning count",            [&](std::string& b) { b[tuning] = 14; },                 "14 tuning values" },
        { "tuning not a number",     [&](std::string& b) { putFloat(b, tuning + 1, NAN); },   "not a finite number" },
        { "tuning out of range",     [&](std::string& b) { putFloat(b, tuning + 1, 1e9f); },  "out of its range" },
        { "frame too long",          [&](std::string& b) { b[f] = static_cast<char>(251); }, "a frame of 251 ms" },
        { "unknown key bits",        [&](std::string& b) { b[f + 1] = static_cast<char>(0x81); }, "unknown key bits" },
        { "unknown frame extras",    [&](std::string& b) { b[f + 2] = 0x10; },                "unknown frame extras" },
        { "steering past full lock", [&](std::string& b) { b[f + 3] = static_cast<char>(0x80); }, "past full lock" },
        { "analog amounts all 0",    [&](std::string& b) { b[f + 3] = b[f + 4] = 0; },        "all 0" },
        { "no trigger pulls",        [&](std::string& b) { b[f + 6] = 0; },                   "empty list of trigger pulls" },
        { "aim not a number",        [&](std::string& b) { putFloat(b, f + 7, INFINITY); },   "not a finite number" },
        { "frame count at the end",  [&](std::string& b) { b[end + 1] = 5; },                 "the end counts 5 frames" },
        { "bytes after the end",     [](std::string& b) { b += '\0'; },                       "1 bytes follow the end" },
        { "no end",                  [&](std::string& b) { b.resize(end); },                  "truncated" },
        { "cut inside the header",   [&](std::string& b) { b.resize(car + 2); },              "truncated" },
    };
    for (const auto& row : rows)
    {
        // SCOPED_TRACE adds the row's name to any failure inside this pass.
        SCOPED_TRACE(row.what);
        std::string bytes = valid;
        row.damage(bytes);
        ReplayFile file;
        // The damaged copy goes through load, so it is read from disk like a real file; the
        // refusal must hold the row's text on one line and leave neither frames nor a car name
        // behind.
        const std::string reason = file.load(dir.write("damaged.replay", bytes));
        EXPECT_NE(std::string::npos, reason.find(row.reason)) << reason;
        EXPECT_EQ(std::string::npos, reason.find('\n')) << reason;
        EXPECT_TRUE(file.frames.empty());
        EXPECT_TRUE(file.header.car.empty());
    }

    // Cut anywhere, the file is refused: never read as a shorter race.
    for (size_t length = 0; length < valid.size(); ++length)
    {
        ReplayFile file;
        // Every prefix shorter than the file is parsed from memory; length 0 is the empty file of
        // the first row, which is why the mark failure is accepted besides truncation.
        const std::string reason = file.parse(valid.substr(0, length));
        EXPECT_FALSE(reason.empty()) << "cut at " << length;
        EXPECT_TRUE(reason.find("truncated") != std::string::npos ||
                    reason.find("not a Ravelin replay") != std::string::npos) << length << ": " << reason;
    }

    ReplayFile missing;
    // A path with no file behind it gives the opening failure, not a parse reason.
    EXPECT_NE(std::string::npos, missing.load(dir.path() + "/none.replay").find("cannot be opened"));
}
