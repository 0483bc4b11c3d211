/*
 * Reads and writes the binary replay format. A header holds the format and program versions, seed,
 * car, stage, race setup and every tuning value. One variable-length record follows per simulation
 * step, then an end mark with the frame count and the final state hash. Writing streams: create
 * writes the header, addFrame appends each frame as it happens, and finish writes the end and
 * closes the file. Reading loads the whole file, and parse checks every field through a
 * bounds-checked Reader that throws a Refusal naming the byte offset of the first fault. Only a
 * file that passes every check replaces the object's contents. Integers are little-endian, and
 * floats are stored as their bit patterns.
 */
#include "replay/replayfile.h"

#include "core/version.h"
#include "race/carroster.h"
#include "race/driveinput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

const char ReplayFile::MAGIC[8] = { 'R', 'V', 'R', 'E', 'P', 'L', 'A', 'Y' };

namespace
{
    // parse refuses any keys-byte bit outside KEY_BITS and this flag, so the two must not overlap.
    const unsigned char EXTRAS_FOLLOW  = 1 << 6;   // in the keys byte: an extras byte follows
    const unsigned char KEY_BITS       = DriveInput::ALL_KEYS;
    const unsigned char EXTRA_MOUSE    = 1 << 0;
    const unsigned char EXTRA_TUNING   = 1 << 1;
    const unsigned char EXTRA_SHOTS    = 1 << 2;
    const unsigned char EXTRA_ANALOG   = 1 << 3;   // steer, throttle, brake: one byte each
    const unsigned char END_MARK       = 0xFF;     // in place of a frame's milliseconds
    const std::size_t   MAX_TEXT_LENGTH = 32;       // program version and car name

    // ---- writing, little-endian whatever the machine
    void put8(std::string& to, unsigned value) { to.push_back(static_cast<char>(value & 0xFF)); }

    // Writes the lowest `bytes` bytes, least significant first: 0x0102 written as 2 bytes gives 02
    // then 01. Signed values go through two's complement, so an int16 of -1 gives FF FF.
    template <typename T>
    void putInt(std::string& to, T value, int bytes)
    {
        const std::uint64_t bits = static_cast<std::uint64_t>(value);
        for (int i = 0; i < bytes; ++i)
            put8(to, static_cast<unsigned>(bits >> (8 * i)));
    }

    void putFloat(std::string& to, float value)
    {
        // memcpy copies the float's bit pattern into an integer without breaking aliasing rules.
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        putInt(to, bits, 4);
    }

    void putText(std::string& to, const std::string& text)
    {
        // The length is a single byte, so callers cut text to MAX_TEXT_LENGTH before writing it.
        put8(to, static_cast<unsigned>(text.size()));
        to += text;
    }

    // ---- reading: every take is bounds-checked; the first fault ends the
    // read with its reason.
    struct Refusal
    {
        std::string reason;
    };

    // Keeps a reference to the bytes, so it must not outlive them. at is the offset of the next
    // unread byte and never passes the end.
    class Reader
    {
    public:
        explicit Reader(const std::string& bytes) : bytes(bytes), at(0) {}

        std::size_t offset() const { return at; }
        bool        atEnd() const { return at == bytes.size(); }

        void need(std::size_t count, const char* what) const
        {
            // Written as a subtraction rather than at + count > size, so a huge count cannot
            // overflow the test.
            if (bytes.size() - at < count)
                throw Refusal{"it is truncated: it ends at byte " + std::to_string(bytes.size()) + " inside " + what};
        }

        unsigned u8(const char* what)
        {
            need(1, what);
            return static_cast<unsigned char>(bytes[at++]);
        }

        std::uint64_t uint(int count, const char* what)
        {
            need(static_cast<std::size_t>(count), what);
            std::uint64_t value = 0;
            for (int i = 0; i < count; ++i)
                value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
            at += static_cast<std::size_t>(count);
            return value;
        }

        float real(const char* what)
        {
            const std::uint32_t bits = static_cast<std::uint32_t>(uint(4, what));
            float value;
            std::memcpy(&value, &bits, sizeof(value));
            // NaN and infinity are refused. The reported offset is where the four bytes began,
            // since at has already moved past them.
            if (!std::isfinite(value))
                corrupt(std::string(what) + " is not a finite number", at - 4);
            return value;
        }

        std::string text(const char* what)
        {
            const std::size_t start = at;
            const std::size_t length = u8(what);
            // Both empty text and text over 32 bytes are refused. The offset given is the length
            // byte.
            if (length == 0 || length > MAX_TEXT_LENGTH)
                corrupt(std::string(what) + " has length " + std::to_string(length), start);
            need(length, what);
            std::string value = bytes.substr(at, length);
            for (char c : value)
                if (c < 0x20 || c > 0x7E)
                    corrupt(std::string(what) + " is not plain text", start);
            at += length;
            return value;
        }

        // [[noreturn]] lets callers use corrupt as a check without any code after it.
        [[noreturn]] void corrupt(const std::string& what, std::size_t where) const
        {
            throw Refusal{"it is corrupt at byte " + std::to_string(where) + ": " + what};
        }

    private:
        const std::string& bytes;
        std::size_t        at;
    };
}

ReplayHeader ReplayFile::headerNow(std::uint64_t seed, const std::string& car, unsigned char stage,
                                   const RaceSetup& setup)
{
    ReplayHeader header;
    header.setup = setup;
    header.programVersion = Version::NUMBER;
    header.seed = seed;
    header.car = car;
    header.stage = stage;
    for (int i = 0; i < Tuning::COUNT; ++i)
        header.tuning[i] = Tuning::get(static_cast<Tuning::Id>(i));
    return header;
}

// ============================================================================
// Reading
// ============================================================================

std::string ReplayFile::load(const std::string& path)
{
    // Opening at the end lets tellg give the file size directly.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return "it cannot be opened (" + std::string(std::strerror(errno)) + ")";
    const std::streamoff size = in.tellg();
    if (size < 0)
        return "it cannot be read";
    // The size limit is checked before the buffer is allocated.
    if (static_cast<std::uint64_t>(size) > MAX_FILE_BYTES)
        return "it is " + std::to_string(size) + " bytes long; a replay is at most " +
               std::to_string(MAX_FILE_BYTES) + " bytes";
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(&bytes[0], size))
        return "it cannot be read";
    return parse(bytes);
}

std::string ReplayFile::parse(const std::string& bytes)
{
    // Results are built in locals, so the object is untouched until the whole file has passed.
    ReplayHeader readHeader;
    std::vector<ReplayFrame> readFrames;
    std::vector<std::uint64_t> readHashes;
    std::vector<std::uint32_t> readOffsets;
    std::uint64_t readFinal = 0;
    try
    {
        Reader r(bytes);
        // The mark is compared before any read, so a short or foreign file gets this message
        // rather than a truncation one.
        if (bytes.size() < sizeof(MAGIC) || std::memcmp(bytes.data(), MAGIC, sizeof(MAGIC)) != 0)
            throw Refusal{"it is not a Ravelin replay (it does not start with RVREPLAY)"};
        // Skips the mark, whose bytes were already compared above.
        r.uint(sizeof(MAGIC), "the mark");
        const unsigned version = static_cast<unsigned>(r.uint(2, "the format version"));
        if (version != FORMAT_VERSION)
            throw Refusal{"it is of replay format " + std::to_string(version) + "; this ravelin reads format " +
                          std::to_string(FORMAT_VERSION) + " only"};
        readHeader.programVersion = r.text("the program version");
        if (readHeader.programVersion != Version::NUMBER)
            throw Refusal{"it was recorded by ravelin " + readHeader.programVersion + " and this is ravelin " +
                          Version::NUMBER + "; a race replays only in the version that recorded it"};
        readHeader.seed = r.uint(8, "the seed");
        // Field offsets are saved before reading, so a refusal points at the start of the field
        // rather than past it.
        const std::size_t carAt = r.offset();
        readHeader.car = r.text("the car name");
        if (!CarRoster::find(readHeader.car))
            r.corrupt("no car is called '" + readHeader.car + "'", carAt);
        const std::size_t stageAt = r.offset();
        readHeader.stage = static_cast<unsigned char>(r.u8("the stage"));
        if (readHeader.stage > 1)
            r.corrupt("no stage " + std::to_string(readHeader.stage), stageAt);
        const std::size_t setupAt = r.offset();
        readHeader.setup.circuit = r.text("the circuit");
        readHeader.setup.opponents = static_cast<int>(r.u8("the race setup"));
        readHeader.setup.laps = static_cast<int>(r.u8("the race setup"));
        readHeader.setup.difficulty = static_cast<RaceSetup::Difficulty>(r.u8("the race setup"));
        const std::string setupProblem = readHeader.setup.problem();
        if (!setupProblem.empty())
            r.corrupt("the race setup has " + setupProblem, setupAt);
        const std::size_t countAt = r.offset();
        const unsigned tuningCount = r.u8("the tuning values");
        // The count must equal this build's count exactly; each value must then lie within its
        // entry's range.
        if (tuningCount != Tuning::COUNT)
            r.corrupt(std::to_string(tuningCount) + " tuning values where this version has " +
                      std::to_string(Tuning::COUNT), countAt);
        for (int i = 0; i < Tuning::COUNT; ++i)
        {
            const std::size_t at = r.offset();
            const Tuning::Entry& entry = Tuning::entry(static_cast<Tuning::Id>(i));
            const float value = r.real("a tuning value");
            if (value < entry.minimum || value > entry.maximum)
                r.corrupt(std::string(entry.name) + " is out of its range", at);
            readHeader.tuning[i] = value;
        }

        while (true)
        {
            const std::size_t frameAt = r.offset();
            // Each frame opens with its milliseconds, unless the byte is END_MARK, which ends the
            // frame list.
            const unsigned ms = r.u8("a frame");
            if (ms == END_MARK)
                break;
            if (ms > MAX_FRAME_MS)
                r.corrupt("a frame of " + std::to_string(ms) + " ms", frameAt);
            ReplayFrame frame;
            frame.ms = static_cast<unsigned char>(ms);
            // The byte offset where each frame starts is kept in frameOffsets.
            readOffsets.push_back(static_cast<std::uint32_t>(frameAt));
            const unsigned keys = r.u8("a frame");
            if (keys & ~(KEY_BITS | EXTRAS_FOLLOW))
                r.corrupt("unknown key bits", frameAt + 1);
            frame.keys = static_cast<unsigned char>(keys & KEY_BITS);
            if (keys & EXTRAS_FOLLOW)
            {
                const std::size_t extrasAt = r.offset();
                const unsigned extras = r.u8("a frame");
                // addFrame writes the extras byte only when at least one extra is set, so a zero
                // byte is refused; unknown bits are refused too. The extras are read in the fixed
                // order analog, mouse, tuning, shots, which is the order addFrame writes them.
                if (extras == 0 || (extras & ~(EXTRA_MOUSE | EXTRA_TUNING | EXTRA_SHOTS | EXTRA_ANALOG)))
                    r.corrupt("unknown frame extras", extrasAt);
                if (extras & EXTRA_ANALOG)
                {
                    const std::size_t at = r.offset();
                    const unsigned steer = r.u8("the analog amounts");
                    // The byte is read back as a signed char, undoing the cast in addFrame, so
                    // 0xF0 becomes -16.
                    frame.steer = static_cast<signed char>(steer);
                    if (frame.steer < -DriveInput::FULL_STEER)
                        r.corrupt("a steering amount past full lock", at);
                    frame.throttle = static_cast<unsigned char>(r.u8("the analog amounts"));
                    frame.brake = static_cast<unsigned char>(r.u8("the analog amounts"));
                    // addFrame sets EXTRA_ANALOG only when at least one amount is non-zero, so
                    // each frame has exactly one valid encoding.
                    if (frame.steer == 0 && frame.throttle == 0 && frame.brake == 0)
                        r.corrupt("analog amounts that are all 0", at);
                }
                if (extras & EXTRA_MOUSE)
                {
                    // The unsigned 16 bits are cast back to int16, which restores negative motion.
                    frame.mouseX = static_cast<std::int16_t>(r.uint(2, "the mouse motion"));
                    frame.mouseY = static_cast<std::int16_t>(r.uint(2, "the mouse motion"));
                }
                if (extras & EXTRA_TUNING)
                {
                    const std::size_t at = r.offset();
                    const unsigned count = r.u8("the tuning changes");
                    // An empty list is refused because addFrame sets the flag only for a non-empty
                    // list.
                    if (count == 0)
                        r.corrupt("an empty list of tuning changes", at);
                    for (unsigned i = 0; i < count; ++i)
                    {
                        const std::size_t idAt = r.offset();
                        ReplayTuning change;
                        change.id = static_cast<unsigned char>(r.u8("a tuning change"));
                        if (change.id >= Tuning::COUNT)
                            r.corrupt("no tuning value " + std::to_string(change.id), idAt);
                        change.value = r.real("a tuning change");
                        const Tuning::Entry& entry = Tuning::entry(static_cast<Tuning::Id>(change.id));
                        if (change.value < entry.minimum || change.value > entry.maximum)
                            r.corrupt(std::string(entry.name) + " is out of its range", idAt);
                        frame.tuning.push_back(change);
                    }
                }
                if (extras & EXTRA_SHOTS)
                {
                    const std::size_t at = r.offset();
                    const unsigned count = r.u8("the trigger pulls");
                    if (count == 0)
                        r.corrupt("an empty list of trigger pulls", at);
                    // Each shot is 7 floats (3 for aim, 4 for orientation) of 4 bytes, so 2 shots
                    // need 56 bytes. All of them are checked once before the loop, and 255 * 28
                    // cannot overflow.
                    r.need(count * 28u, "the trigger pulls");
                    for (unsigned i = 0; i < count; ++i)
                    {
                        ReplayShot shot;
                        for (float& v : shot.aim)
                            v = r.real("a trigger pull");
                        for (float& v : shot.orientation)
                            v = r.real("a trigger pull");
                        frame.shots.push_back(shot);
                    }
                }
            }
            // The check byte is the low 8 bits of the state hash taken after this frame.
            frame.check = static_cast<unsigned char>(r.u8("a frame's check byte"));
            readFrames.push_back(std::move(frame));
            if (readFrames.size() > 0xFFFFFFFEu)
                r.corrupt("too many frames", frameAt);
            // On due frames a full 8-byte hash follows the check byte. Frames are counted from 1,
            // as frameCount is in addFrame.
            if (hashDue(static_cast<std::uint32_t>(readFrames.size())))
                readHashes.push_back(r.uint(8, "a state hash"));
        }
        const std::size_t countAtEnd = r.offset();
        // The 4-byte count in the end must match the number of frames actually read.
        const std::uint64_t count = r.uint(4, "the end");
        if (count != readFrames.size())
            r.corrupt("the end counts " + std::to_string(count) + " frames where " +
                      std::to_string(readFrames.size()) + " were read", countAtEnd);
        readFinal = r.uint(8, "the end");
        // Any byte after the final hash is refused.
        if (!r.atEnd())
            r.corrupt(std::to_string(bytes.size() - r.offset()) + " bytes follow the end", r.offset());
    }
    catch (const Refusal& refusal)
    {
        *this = ReplayFile();
        // The object was reset just above, so a failed parse leaves it empty rather than holding
        // an earlier replay.
        return refusal.reason;
    }
    header = std::move(readHeader);
    frames = std::move(readFrames);
    hashes = std::move(readHashes);
    frameOffsets = std::move(readOffsets);
    finalHash = readFinal;
    // frameCount is kept equal to the number of frames loaded.
    frameCount = static_cast<std::uint32_t>(frames.size());
    return std::string();
}

// ============================================================================
// Writing
// ============================================================================

std::string ReplayFile::create(const std::string& path, const ReplayHeader& newHeader)
{
    // A stream left open by an earlier create is closed first.
    if (out.is_open())
        out.close();
    header = newHeader;
    frames.clear();
    hashes.clear();
    // frameCount restarts at 0, so hashDue counts this file's frames from 1.
    frameCount = 0;
    finalHash = 0;
    outPath = path;
    out.open(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return path + " cannot be written (" + std::strerror(errno) + ")";

    std::string bytes(MAGIC, sizeof(MAGIC));
    putInt(bytes, FORMAT_VERSION, 2);
    putText(bytes, header.programVersion.substr(0, MAX_TEXT_LENGTH));
    putInt(bytes, header.seed, 8);
    putText(bytes, header.car.substr(0, MAX_TEXT_LENGTH));
    put8(bytes, header.stage);
    putText(bytes, header.setup.circuit.substr(0, MAX_TEXT_LENGTH));
    put8(bytes, static_cast<unsigned>(header.setup.opponents));
    put8(bytes, static_cast<unsigned>(header.setup.laps));
    put8(bytes, header.setup.difficulty);
    // The count is written so that a reader built with a different number of tuning values refuses
    // the file.
    put8(bytes, Tuning::COUNT);
    for (float value : header.tuning)
        putFloat(bytes, value);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? std::string() : path + " cannot be written";
}

std::string ReplayFile::addFrame(const ReplayFrame& frame, std::uint64_t frameHash)
{
    if (!out.is_open())
        return "no replay is being written";
    std::string bytes;
    // The same cap as ReplayDriver::step applies here, so the ms byte stays a valid frame length.
    put8(bytes, std::min<unsigned>(frame.ms, MAX_FRAME_MS));
    unsigned char extras = 0;
    if (frame.mouseX != 0 || frame.mouseY != 0)
        extras |= EXTRA_MOUSE;
    if (!frame.tuning.empty())
        extras |= EXTRA_TUNING;
    if (!frame.shots.empty())
        extras |= EXTRA_SHOTS;
    if (frame.steer != 0 || frame.throttle != 0 || frame.brake != 0)
        extras |= EXTRA_ANALOG;
    // The flag is set only when extras exist, so a plain frame takes three bytes: ms, keys and the
    // check byte.
    put8(bytes, (frame.keys & KEY_BITS) | (extras ? EXTRAS_FOLLOW : 0));
    if (extras)
    {
        put8(bytes, extras);
        if (extras & EXTRA_ANALOG)
        {
            // The cast keeps the two's-complement bits; parse reads them back as a signed char.
            put8(bytes, static_cast<unsigned char>(frame.steer));
            put8(bytes, frame.throttle);
            put8(bytes, frame.brake);
        }
        if (extras & EXTRA_MOUSE)
        {
            putInt(bytes, static_cast<std::uint16_t>(frame.mouseX), 2);
            putInt(bytes, static_cast<std::uint16_t>(frame.mouseY), 2);
        }
        // A list holds at most 255 entries; a frame never comes near.
        if (extras & EXTRA_TUNING)
        {
            const std::size_t count = std::min<std::size_t>(frame.tuning.size(), 255);
            put8(bytes, static_cast<unsigned>(count));
            for (std::size_t i = 0; i < count; ++i)
            {
                put8(bytes, frame.tuning[i].id);
                putFloat(bytes, frame.tuning[i].value);
            }
        }
        if (extras & EXTRA_SHOTS)
        {
            const std::size_t count = std::min<std::size_t>(frame.shots.size(), 255);
            put8(bytes, static_cast<unsigned>(count));
            for (std::size_t i = 0; i < count; ++i)
            {
                for (float v : frame.shots[i].aim)
                    putFloat(bytes, v);
                for (float v : frame.shots[i].orientation)
                    putFloat(bytes, v);
            }
        }
    }
    // The check byte is the low 8 bits of the hash, which verify compares on every frame.
    put8(bytes, static_cast<unsigned>(frameHash & 0xFF));
    ++frameCount;
    // frameCount is incremented first, so the first frame is number 1, matching readFrames.size()
    // in parse.
    if (hashDue(frameCount))
    {
        putInt(bytes, frameHash, 8);
        hashes.push_back(frameHash);
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? std::string() : outPath + " cannot be written";
}

std::string ReplayFile::finish(std::uint64_t hash)
{
    if (!out.is_open())
        return "no replay is being written";
    finalHash = hash;
    std::string bytes;
    put8(bytes, END_MARK);
    // The end takes 13 bytes: the mark, a 4-byte frame count and the 8-byte final hash.
    putInt(bytes, frameCount, 4);
    putInt(bytes, hash, 8);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state is tested after close, so a failure while flushing on close is still
    // reported.
    out.close();
    return out ? std::string() : outPath + " cannot be written";
}
