#include "race/driverprofile.h"

#include <xxhash.h>

namespace
{
    // A number in [0, 1) that only the seed, the driver and the quality
    // asked for decide, so one variation never shifts another, and none
    // draws from the race's generator (the shots' spread stays as it was).
    double draw(std::uint64_t seed, int number, int quality)
    {
        const int key[2] = { number, quality };
        return static_cast<double>(XXH3_64bits_withSeed(key, sizeof(key), seed) >> 11) *
               (1.0 / 9007199254740992.0);
    }

    enum Quality { LINE = 1, BRAKE = 2, REACTION = 3 };
}

bool DriverProfile::operator==(const DriverProfile& o) const
{
    return level == o.level && aggressive == o.aggressive && throttleScale == o.throttleScale &&
           brakeDegrees == o.brakeDegrees && easeDegrees == o.easeDegrees && turnThrottle == o.turnThrottle &&
           lookAheadScale == o.lookAheadScale && lineOffset == o.lineOffset && reactionMs == o.reactionMs &&
           aimSpread == o.aimSpread && leadAim == o.leadAim && boostOnStraights == o.boostOnStraights &&
           fireRange == o.fireRange && racecraft == o.racecraft &&
           cornerGrip == o.cornerGrip && planBrake == o.planBrake;
}

DriverProfile DriverProfile::forLevel(RaceSetup::Difficulty level, bool aggressive)
{
    DriverProfile profile;
    profile.level = level;
    profile.aggressive = aggressive;
    switch (level)
    {
    case RaceSetup::EASY:
        // A gentler speed plan, off the throttle well before a bend, slow
        // to react and a loose aim.
        profile.throttleScale = 0.75f;
        profile.brakeDegrees = -8.0f;
        profile.easeDegrees = -3.0f;
        profile.turnThrottle = -0.1f;
        profile.reactionMs = 160;
        profile.aimSpread = 0.04f;
        profile.fireRange = 40.0f;
        break;
    case RaceSetup::HARD:
        // Stays on the throttle until a bend is sharp enough to brake for,
        // and brakes for it later than Normal, but only as hard as its speed
        // plan says the bends ahead need (Normal's brake alone, moved later,
        // runs the car wide); boosts down the straights and leads its shots;
        // always on the attack.
        profile.aggressive = true;
        profile.brakeDegrees = 10.0f;
        profile.cornerGrip = 9.0f;
        profile.easeDegrees = 8.0f;
        profile.turnThrottle = 0.3f;
        profile.aimSpread = 0.005f;
        profile.leadAim = true;
        profile.boostOnStraights = true;
        profile.fireRange = 80.0f;
        break;
    case RaceSetup::NORMAL:
        break;
    }
    return profile;
}

DriverProfile DriverProfile::varied(std::uint64_t seed, int number) const
{
    DriverProfile profile = *this;
    profile.lineOffset += static_cast<float>((draw(seed, number, LINE) * 2.0 - 1.0) * MAX_LINE_OFFSET);
    profile.brakeDegrees += static_cast<float>((draw(seed, number, BRAKE) * 2.0 - 1.0) * MAX_BRAKE_SHIFT);
    profile.reactionMs += static_cast<unsigned long>(draw(seed, number, REACTION) * (MAX_EXTRA_REACTION_MS + 1));
    return profile;
}

DriverProfile DriverProfile::inField() const
{
    DriverProfile profile = *this;
    profile.racecraft = true;
    return profile;
}
