// DriveInput: what the player asks of the car in one frame, the same value
// whether it came from the keyboard, a replay or a test. Its bits are the
// replay file's key bits, so a recorded frame holds this value as it stands.
#pragma once

struct DriveInput
{
    enum Key : unsigned char
    {
        ACCELERATE = 1 << 0,   // drive forwards
        BRAKE      = 1 << 1,   // brake, then reverse
        LEFT       = 1 << 2,   // steer left
        RIGHT      = 1 << 3,   // steer right (wins when both are held)
        HANDBRAKE  = 1 << 4,
        BOOST      = 1 << 5,   // drive torque times the boost factor
    };
    static constexpr unsigned char ALL_KEYS = 0x3F;

    unsigned char keys = 0;   // Key bits held

    bool held(Key key) const { return (keys & key) != 0; }
    void set(Key key, bool down) { keys = down ? (keys | key) : (keys & ~key); }
};
