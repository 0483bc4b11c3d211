/*
 * Seeded random source whose constructed instances stack: each new one becomes the active one and
 * restores the one before it when destroyed. A Detached instance stays off that stack. current
 * falls back to a seed-0 generator when none is active.
 */
#include "race/racerandom.h"

#include <OgreMath.h>
#include <OgreQuaternion.h>

RaceRandom* RaceRandom::active = nullptr;

RaceRandom::RaceRandom(std::uint64_t seed)
    : seed(seed), engine(seed), previous(active)
{
    active = this;
}

RaceRandom::RaceRandom(std::uint64_t seed, Detached)
    : seed(seed), engine(seed), previous(nullptr)
{
}

RaceRandom::~RaceRandom()
{
    if (active == this)
        active = previous;
}

RaceRandom& RaceRandom::current()
{
    static RaceRandom fallback(0, Detached());
    return active ? *active : fallback;
}

double RaceRandom::unit()
{
    // Keeps the draw's bits above the lowest 11 and scales them by 2^-53, giving a value in [0,
    // 1).
    return static_cast<double>(engine() >> 11) * (1.0 / 9007199254740992.0);
}

Ogre::Vector3 RaceRandom::deviate(const Ogre::Vector3& direction, Ogre::Radian angle)
{
    Ogre::Vector3 up = direction.perpendicular();
    Ogre::Quaternion turn;
    turn.FromAngleAxis(Ogre::Radian(static_cast<Ogre::Real>(unit() * Ogre::Math::TWO_PI)), direction);
    up = turn * up;
    turn.FromAngleAxis(angle, up);
    return turn * direction;
}
