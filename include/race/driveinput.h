// DriveInput: what the player asks of the car in one frame, the same value
// whether it came from the keyboard, a gamepad, a replay or a test. Its bits
// are the replay file's key bits and its amounts the file's analog bytes, so
// a recorded frame holds this value as it stands.
//
// A key held asks for the whole amount; without it the analog amount (a
// gamepad's stick and triggers, already past their dead zones) asks for
// part of it. The keys alone give exactly the amounts of 0 and 1 they
// always gave, so a race driven by keys runs the same as before there were
// amounts.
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
    static constexpr int FULL_STEER = 127;   // steer's full lock either way
    static constexpr int FULL_PEDAL = 255;   // throttle's and brake's whole amount

    unsigned char keys     = 0;   // Key bits held
    signed char   steer    = 0;   // analog steering: -FULL_STEER full left .. FULL_STEER full right
    unsigned char throttle = 0;   // analog accelerator, 0 .. FULL_PEDAL
    unsigned char brake    = 0;   // analog brake (then reverse), 0 .. FULL_PEDAL

    bool held(Key key) const { return (keys & key) != 0; }
    void set(Key key, bool down) { keys = down ? (keys | key) : (keys & ~key); }

    // The steering asked for, left positive as the car steers: 1 full left,
    // -1 full right.
    float steerAmount() const
    {
        if (held(RIGHT))
            return -1.0f;
        if (held(LEFT))
            return 1.0f;
        if (steer == 0)
            return 0.0f;   // +0, as no key gives it (not -0)
        return -static_cast<float>(steer < -FULL_STEER ? -FULL_STEER : steer) / FULL_STEER;
    }
    // The accelerator and the brake asked for, 0..1.
    float throttleAmount() const { return held(ACCELERATE) ? 1.0f : static_cast<float>(throttle) / FULL_PEDAL; }
    float brakeAmount() const { return held(BRAKE) ? 1.0f : static_cast<float>(brake) / FULL_PEDAL; }
};
