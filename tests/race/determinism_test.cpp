// The same seed and inputs give the same race, bit for bit; another seed
// gives another race (the grid, the drivers' variations and the shots'
// spread differ), with or without a shot fired.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "headlessrace.h"

#include "program/headlessrunner.h"
#include "race/racerandom.h"

namespace
{
    // The state hash at every simulated second, then at the end.
    std::vector<std::uint64_t> hashes(std::uint64_t seed, double seconds, bool peaceful = false)
    {
        HeadlessOptions options;
        options.peaceful = peaceful;
        options.seed = seed;
        options.seconds = seconds;
        options.quiet = true;
        std::ostringstream out, err;
        std::vector<std::uint64_t> result;
        HeadlessRunner::race(headless::sceneManager(), options, out, err, &result);
        EXPECT_EQ("", err.str());
        return result;
    }
}

TEST(Determinism, SameSeedSameRaceOtherSeedOtherRace)
{
    // Long enough for a car to collect ammunition and shoot: the seed
    // spreads its shots.
    const double seconds = 60;
    const std::vector<std::uint64_t> first = hashes(11, seconds);
    ASSERT_EQ(62u, first.size());
    const std::vector<std::uint64_t> again = hashes(11, seconds);
    EXPECT_EQ(first.back(), again.back());
    EXPECT_EQ(first, again);
    EXPECT_NE(first, hashes(12, seconds));
    // Nobody shoots in a peaceful race: the seed alone still changes it.
    const std::vector<std::uint64_t> calm = hashes(11, seconds, true);
    EXPECT_EQ(calm, hashes(11, seconds, true));
    EXPECT_NE(calm.back(), hashes(12, seconds, true).back());
}

TEST(Determinism, RaceRandomIsTheRaceOfItsSeed)
{
    RaceRandom outer(5);
    const double a = outer.unit();
    {
        RaceRandom inner(5);
        EXPECT_EQ(&inner, &RaceRandom::current());
        EXPECT_EQ(a, inner.unit());
        // A deviation turns the direction by exactly the angle asked.
        const Ogre::Vector3 d = inner.deviate(Ogre::Vector3::UNIT_Z, Ogre::Radian(0.01f));
        EXPECT_NEAR(0.01f, d.angleBetween(Ogre::Vector3::UNIT_Z).valueRadians(), 1e-4f);
    }
    EXPECT_EQ(&outer, &RaceRandom::current());
}
