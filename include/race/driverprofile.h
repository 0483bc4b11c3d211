// DriverProfile: how one computer driver drives and fights. The default
// value is the game's own driver (Normal, firing only back at whoever shot
// it last); the levels change its speed plan, braking, line, reaction and
// aim, never with the race's order (no driver's pace depends on where the
// others are). A plain value, copied into each AICarBehavior at set-up.
#pragma once

#include <cstdint>

#include "race/racesetup.h"

struct DriverProfile
{
    RaceSetup::Difficulty level = RaceSetup::NORMAL;
    bool  aggressive     = false;  // also attacks the nearest rival ahead, not only whoever shot it
    float throttleScale  = 1.0f;   // times every throttle the driver picks (the speed plan)
    float brakeDegrees   = 0.0f;   // added to the heading error at which it brakes: less brakes earlier
    float easeDegrees    = 0.0f;   // added to the heading error at which it eases off
    float turnThrottle   = 0.0f;   // added to the throttle while easing off
    float lookAheadScale = 1.0f;   // times the look-ahead: shorter cuts tighter lines
    float lineOffset     = 0.0f;   // units to the right of the path the driver aims (negative: left)
    unsigned long reactionMs = 0;  // a new steering and throttle decision this often; 0: every frame
    float aimSpread      = 0.01f;  // radians of each of the two random turns of a shot
    bool  leadAim        = false;  // aims where a moving target meets the shot, not a fixed lead
    bool  boostOnStraights = false;// boosts while the road ahead is straight and the car points down it
    float fireRange      = 60.0f;  // an aggressive driver attacks rivals nearer than this (units)
    float cornerGrip     = 0.0f;   // a speed plan from the bends ahead: the sideways pull (units/s^2)
                                   // it takes them with; 0: throttle from the heading error alone
    float planBrake      = 2.5f;   // the slowing (units/s^2) a speed plan (its own or the circuit's)
                                   // counts on before a bend: a little under what the cars' hard
                                   // brake gives them from speed
    bool  racecraft      = false;  // keeps a gap to the car ahead, never steers into one alongside at
                                   // the start, and takes an ammunition box on its way when low

    bool operator==(const DriverProfile& other) const;
    bool operator!=(const DriverProfile& other) const { return !(*this == other); }

    // The driver of `level`; Normal without aggression is the default value.
    static DriverProfile forLevel(RaceSetup::Difficulty level, bool aggressive);

    // This driver with the small variations the race's `seed` gives driver
    // `number` (1 for aiCar1): a line offset, a braking point and a reaction
    // within the level's bounds. The same seed and number, the same driver.
    DriverProfile varied(std::uint64_t seed, int number) const;
    // This driver with racecraft, as every driver of a field but the game's
    // own (Normal in the window) drives.
    DriverProfile inField() const;

    // The largest variations a level allows (the bounds of varied()).
    static constexpr float MAX_LINE_OFFSET   = 1.0f;   // units either side
    static constexpr float MAX_BRAKE_SHIFT   = 3.0f;   // degrees either way
    static constexpr unsigned long MAX_EXTRA_REACTION_MS = 48;   // added
};
