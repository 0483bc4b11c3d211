/*
 * Holds a recorded ghost run and moves it to and from a fixed little-endian binary file. encode
 * writes the header and poses through the put helpers, and decode reads the same fields back
 * through Reader, which checks each one and keeps the first reason to refuse the file. load reads
 * a file of bounded size, decodes it and also requires the circuit and car asked for. poseAt plays
 * the run back by blending neighbouring poses. A refused file leaves the run cleared, because
 * decode replaces the current run only once every field has passed.
 */
#include "race/ghostrun.h"

#include "core/atomicfile.h"
#include "core/log.h"
#include "race/racerecords.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

const char* const GhostRun::MARK = "RVGHOST1";

namespace
{
    const char* const GHOST_SPEAKER = "GhostRun";
    const std::size_t MARK_BYTES = 8;
    const std::size_t POSE_BYTES = 7 * 4;                 // x, y, z, w, x, y, z as floats
    const std::size_t MOST_BYTES = 64 * 1024 * 1024;      // a file larger than this is not read
    const float       FARTHEST = 1.0e6f;                  // world units from the origin a pose may stand
    const float       UNIT_SLACK = 0.01f;                 // how far an orientation's length may be from 1

    // Each put helper appends its value low byte first, the same order Reader reads back.
    void putU8(std::string& out, unsigned value) { out.push_back(static_cast<char>(value & 0xff)); }
    void putU16(std::string& out, unsigned value)
    {
        putU8(out, value);
        putU8(out, value >> 8);
    }
    void putU32(std::string& out, std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            putU8(out, value >> shift);
    }
    void putFloat(std::string& out, float value)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        putU32(out, bits);
    }
    void putName(std::string& out, const std::string& name)
    {
        // The length takes one byte, ahead of the name's characters.
        putU8(out, static_cast<unsigned>(name.size()));
        out += name;
    }

    // Reads the file's fields in order; the first field that is not there
    // or not what it must be stops it with why.
    class Reader
    {
    public:
        explicit Reader(const std::string& bytes) : data(bytes) {}

        // take only checks that count bytes remain and moves nothing. Once a reason is set, every
        // later read fails and yields zero or an empty string.
        bool take(std::size_t count, const char* what)
        {
            if (!why.empty())
                return false;
            // Subtracting from the size rather than adding to at cannot overflow, since at never
            // passes the size.
            if (data.size() - at < count)
            {
                why = "it is cut short in " + std::string(what) + " (byte " + std::to_string(at) + " of " +
                      std::to_string(data.size()) + ")";
                return false;
            }
            return true;
        }
        unsigned u8(const char* what)
        {
            if (!take(1, what))
                return 0;
            return static_cast<unsigned char>(data[at++]);
        }
        unsigned u16(const char* what)
        {
            if (!take(2, what))
                return 0;
            // The low byte is read in its own statement so it surely comes first. Inside one
            // expression, the order of the two reads would be unspecified.
            const unsigned low = u8(what);
            return low | (u8(what) << 8);
        }
        std::uint32_t u32(const char* what)
        {
            if (!take(4, what))
                return 0;
            std::uint32_t value = 0;
            for (int shift = 0; shift < 32; shift += 8)
                value |= static_cast<std::uint32_t>(u8(what)) << shift;
            return value;
        }
        float f32(const char* what)
        {
            const std::uint32_t bits = u32(what);
            float value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        std::string name(const char* what)
        {
            // A failed length read gives 0, and take(0) then still returns false because a reason
            // is already set.
            const unsigned length = u8(what);
            if (!take(length, what))
                return std::string();
            std::string text = data.substr(at, length);
            at += length;
            // A name that fails the check is still returned; the reason recorded by fail stops the
            // decode.
            if (!RaceRecords::validName(text))
                fail(std::string(what) + " is not a name of letters, digits, '_' and '-'");
            return text;
        }
        void fail(const std::string& reason)
        {
            // Only the first reason is kept, so the report names the earliest bad field.
            if (why.empty())
                why = reason;
        }
        std::size_t left() const { return data.size() - at; }

        std::string why;   // empty while everything read is good

    private:
        const std::string& data;
        std::size_t        at = 0;
    };
}

void GhostRun::clear()
{
    circuit.clear();
    car.clear();
    laps = 0;
    raceTime = 0.0f;
    intervalMs = INTERVAL_MS;
    poses.clear();
}

GhostRun::Pose GhostRun::poseAt(double seconds) const
{
    if (poses.empty())
        return Pose();
    // place counts intervals from the start. At a 100 ms interval, 0.25 s gives 2.5, which is
    // halfway between poses 2 and 3.
    const double place = seconds * 1000.0 / intervalMs;
    // The negated test sends a NaN time to the first pose as well as zero or negative times.
    if (!(place > 0.0))
        return poses.front();
    // Clamping before the cast keeps a huge time from overflowing the size_t conversion. Any time
    // at or past the end gives the last pose.
    const std::size_t before = static_cast<std::size_t>(std::min(place, static_cast<double>(poses.size() - 1)));
    if (before + 1 >= poses.size())
        return poses.back();
    const float share = static_cast<float>(place - static_cast<double>(before));
    const Pose& from = poses[before];
    const Pose& to = poses[before + 1];
    Pose pose;
    pose.position = from.position + (to.position - from.position) * share;
    // Slerp with shortestPath true turns the short way between the two orientations.
    pose.orientation = Ogre::Quaternion::Slerp(share, from.orientation, to.orientation, true);
    return pose;
}

// Layout (little-endian): mark, version (2), circuit and car (a length
// byte, then the name), laps (1), race time (float), interval in
// milliseconds (2), pose count (4), then each pose as seven floats.
std::string GhostRun::encode() const
{
    // The mark is written without its terminating zero: exactly MARK_BYTES characters.
    std::string out(MARK, MARK_BYTES);
    putU16(out, VERSION);
    putName(out, circuit);
    putName(out, car);
    putU8(out, static_cast<unsigned>(laps));
    putFloat(out, raceTime);
    putU16(out, intervalMs);
    putU32(out, static_cast<std::uint32_t>(poses.size()));
    for (const Pose& pose : poses)
    {
        for (int i = 0; i < 3; ++i)
            putFloat(out, pose.position[i]);
        putFloat(out, pose.orientation.w);
        putFloat(out, pose.orientation.x);
        putFloat(out, pose.orientation.y);
        putFloat(out, pose.orientation.z);
    }
    return out;
}

std::string GhostRun::decode(const std::string& bytes)
{
    clear();
    Reader in(bytes);
    // A file too short for the mark is reported as cut short, because take has already set that
    // reason. A file with other leading bytes is reported as missing the mark.
    if (!in.take(MARK_BYTES, "the mark") || bytes.compare(0, MARK_BYTES, MARK) != 0)
    {
        in.fail("it is not a ghost (no \"" + std::string(MARK) + "\" mark)");
        return in.why;
    }
    // Reading the mark through u8 only moves the reader past the bytes compared above.
    for (std::size_t i = 0; i < MARK_BYTES; ++i)
        in.u8("the mark");
    const unsigned version = in.u16("the version");
    // Only this format version is read; any other stops the decode.
    if (in.why.empty() && version != VERSION)
        in.fail("it is of ghost format " + std::to_string(version) + "; this ravelin reads format " +
                std::to_string(VERSION) + " only");
    // Fields go into a separate run, so this object stays cleared until every check has passed.
    GhostRun run;
    run.circuit = in.name("the circuit");
    run.car = in.name("the car");
    run.laps = static_cast<int>(in.u8("the laps"));
    if (in.why.empty() && (run.laps < 1 || run.laps > RaceRecords::MAX_LAPS))
        in.fail("its lap count " + std::to_string(run.laps) + " is not 1 to " + std::to_string(RaceRecords::MAX_LAPS));
    run.raceTime = in.f32("the race time");
    if (in.why.empty() && !(std::isfinite(run.raceTime) && run.raceTime > 0.0f))
        in.fail("its race time is not a time in seconds above zero");
    run.intervalMs = in.u16("the interval");
    if (in.why.empty() && (run.intervalMs < 1 || run.intervalMs > 1000))
        in.fail("its interval of " + std::to_string(run.intervalMs) + " ms is not 1 to 1000 ms");
    const std::uint32_t count = in.u32("the pose count");
    if (in.why.empty() && (count < 2 || count > MAX_POSES))
        in.fail("it holds " + std::to_string(count) + " poses, not 2 to " + std::to_string(MAX_POSES));
    // After the count, the bytes left must be exactly the poses. For example, 10 poses need 280
    // bytes: fewer means the file is cut short, and more means data trails the poses.
    if (in.why.empty() && in.left() != count * POSE_BYTES)
        in.fail(in.left() < count * POSE_BYTES
                    ? "it is cut short in the poses (" + std::to_string(in.left()) + " bytes for " +
                          std::to_string(count) + " poses)"
                    : "it has " + std::to_string(in.left() - count * POSE_BYTES) + " bytes after its poses");
    if (!in.why.empty())
        return in.why;
    run.poses.resize(count);
    // The loop stops at the first bad pose.
    for (std::uint32_t i = 0; i < count && in.why.empty(); ++i)
    {
        Pose& pose = run.poses[i];
        float values[7];
        for (float& value : values)
            value = in.f32("the poses");
        pose.position = Ogre::Vector3(values[0], values[1], values[2]);
        pose.orientation = Ogre::Quaternion(values[3], values[4], values[5], values[6]);
        bool finite = true;
        for (float value : values)
            finite = finite && std::isfinite(value);
        // Every value must be finite, each coordinate within FARTHEST of the origin, and the
        // quaternion's length within UNIT_SLACK of 1. A length of 1.02 is refused.
        if (!finite || std::fabs(values[0]) > FARTHEST || std::fabs(values[1]) > FARTHEST ||
            std::fabs(values[2]) > FARTHEST)
            in.fail("pose " + std::to_string(i) + " is not a place in the world");
        else if (std::fabs(pose.orientation.Norm() - 1.0f) > UNIT_SLACK)
            in.fail("pose " + std::to_string(i) + " has no orientation (a quaternion of length " +
                    std::to_string(pose.orientation.Norm()) + ")");
    }
    if (!in.why.empty())
        return in.why;
    *this = std::move(run);
    return std::string();
}

std::string GhostRun::save(const std::string& path) const
{
    // The result is whatever AtomicFile::write reports for the encoded bytes.
    return AtomicFile::write(path, encode());
}

bool GhostRun::load(const std::string& path, const std::string& wantedCircuit, const std::string& wantedCar)
{
    clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        Log::line(GHOST_SPEAKER, "no ghost: cannot read " + path + " (" + std::strerror(errno) + ")");
        return false;
    }
    std::string bytes;
    // The file is read in 64 KiB chunks, and the read stops as soon as it passes MOST_BYTES, so an
    // oversized file is never read whole.
    char buffer[65536];
    // The gcount test keeps the last partial chunk, which read() delivers while also failing at
    // the end of the file.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > MOST_BYTES)
        {
            Log::line(GHOST_SPEAKER, "no ghost: " + path + " is larger than " + std::to_string(MOST_BYTES) + " bytes");
            return false;
        }
    }
    // bad() separates a read error from the normal end of file that ended the loop.
    if (in.bad())
    {
        Log::line(GHOST_SPEAKER, "no ghost: cannot read " + path);
        return false;
    }
    std::string why = decode(bytes);
    if (why.empty() && (circuit != wantedCircuit || car != wantedCar))
        why = "it is the ghost of " + car + " on " + circuit + ", not of " + wantedCar + " on " + wantedCircuit;
    if (!why.empty())
    {
        // A ghost of another circuit or car has already decoded into this object, so it is cleared
        // again here.
        clear();
        Log::line(GHOST_SPEAKER, "no ghost: " + path + ": " + why);
        return false;
    }
    return true;
}
