// RaceRandom: the race's one source of randomness (shot spread and anything
// else a race leaves to chance), seeded once, so that the same seed and the
// same inputs give the same race. Owned by the RaceWorld; while it exists it
// is the current generator that world objects draw from (current()). With no
// race, current() is a fallback generator of seed 0, so a lone object in a
// test still behaves reproducibly.
#pragma once

#include <cstdint>
#include <random>

#include <OgreVector.h>

class RaceRandom
{
public:
    explicit RaceRandom(std::uint64_t seed);
    ~RaceRandom();   // the previous current generator becomes current again
    RaceRandom(const RaceRandom&) = delete;
    RaceRandom& operator=(const RaceRandom&) = delete;

    static RaceRandom& current();

    std::uint64_t getSeed() const { return seed; }

    // Uniform in [0, 1), from the 53 high bits of one draw (the same on
    // every compiler, unlike the library's distributions).
    double unit();

    // `direction` turned by exactly `angle` away from itself, about an axis
    // perpendicular to it picked at random (Ogre's randomDeviant with a zero
    // up vector, drawing from this generator).
    Ogre::Vector3 deviate(const Ogre::Vector3& direction, Ogre::Radian angle);

private:
    struct Detached {};
    RaceRandom(std::uint64_t seed, Detached);   // never becomes current (the fallback)

    std::uint64_t      seed;       // as given
    std::mt19937_64    engine;     // the sequence
    RaceRandom*        previous;   // current before this one; restored by the destructor

    static RaceRandom* active;     // the current generator, or null
};
