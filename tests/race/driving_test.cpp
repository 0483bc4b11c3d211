// Driving feel, headless: the game's cars at their top speed on W survive
// the player's sharp inputs and a wall strike; a driver that only presses
// the player's six keys, ten decisions a second, laps Track3 in each
// player car; and the computer-driven lap times of the four cars lie close
// together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <OIS/OISKeyboard.h>
#include <OgreSceneNode.h>

#include "drivingkit.h"
#include "headlessrace.h"
#include "physics/physics.h"
#include "race/aicarbehavior.h"
#include "race/car.h"
#include "race/carcontroller.h"
#include "race/trackdata.h"
#include "race/usercarbehavior.h"

using namespace drivingkit;

namespace
{
    // One row of the stability table: what the player does at top speed.
    struct Manoeuvre
    {
        const char*                            name;
        std::function<void(RaceWorld&, Car*)>  run;   // W stays held throughout
    };

    void hold(RaceWorld& world, std::initializer_list<OIS::KeyCode> keys, float seconds)
    {
        for (OIS::KeyCode k : keys)
            press(k);
        world.run(seconds);
        for (OIS::KeyCode k : keys)
            release(k);
    }

    const Manoeuvre AT_SPEED[] = {
        { "tap A 0.3 s",          [](RaceWorld& w, Car*) { hold(w, { OIS::KC_A }, 0.3f); } },
        { "tap D 0.3 s",          [](RaceWorld& w, Car*) { hold(w, { OIS::KC_D }, 0.3f); } },
        { "A held 1 s",           [](RaceWorld& w, Car*) { hold(w, { OIS::KC_A }, 1.0f); } },
        { "D and Space held 1 s", [](RaceWorld& w, Car*) { hold(w, { OIS::KC_D, OIS::KC_SPACE }, 1.0f); } },
    };

    struct Outcome
    {
        float topSpeed = 0.0f;     // units per second reached on W before the manoeuvre
        float lowestUp = 1.0f;     // lowest chassis up . world up from the manoeuvre on
        float finalUp  = 1.0f;     // after the car has settled
        int   respawns = 0;
    };

    void report(const char* car, const char* manoeuvre, const Outcome& o)
    {
        std::printf("[ stability ] %-26s %-22s top %5.1f mph  lowest up %+5.2f  final up %+5.2f  respawns %d\n",
                    car, manoeuvre, o.topSpeed * Car::MPH_PER_UNIT, o.lowestUp, o.finalUp, o.respawns);
    }

    // Steps `seconds` with W held, keeping the lowest up value.
    void watch(RaceWorld& world, Car* car, float seconds, Outcome& o)
    {
        const int frames = static_cast<int>(seconds * 1000.0f / RaceWorld::FRAME_MS);
        for (int i = 0; i < frames; ++i)
        {
            world.step();
            o.lowestUp = std::min(o.lowestUp, upness(car));
        }
    }
}

// At top speed on W (what W gives at the end of Track3's start straight): taps, a held turn and a
// held turn with the hand-brake; then into the straight's wall at about 30
// degrees. Spinning and hitting the wall are allowed; rolling over or a
// respawn is not.
TEST(Stability, TopSpeedInputsAndWallStrikesKeepEveryCarOnItsWheels)
{
    const Ogre::Vector3 alongStraight(-1, 0, 0);
    const Ogre::Vector3 intoWall(-std::cos(Ogre::Math::PI / 6), 0, std::sin(Ogre::Math::PI / 6));
    for (const char* sceneFile : ALL_CARS)
    {
        const float topSpeed = endOfStraightSpeed(sceneFile);
        std::vector<Manoeuvre> rows(std::begin(AT_SPEED), std::end(AT_SPEED));
        rows.push_back({ "wall at 30 degrees", [](RaceWorld&, Car*) {} });
        for (const Manoeuvre& m : rows)
        {
            SCOPED_TRACE(std::string(sceneFile) + ": " + m.name);
            const bool wall = &m == &rows.back();
            RaceWorld world;
            world.addTrack3();
            Car* car = world.addCar("userCar1", new UserCarBehavior(), sceneFile, Ogre::Vector3(0, 1, 0), false);
            if (wall)
                place(car, Ogre::Vector3(-40, 1, -4), intoWall);
            else
                place(car, Ogre::Vector3(60, 1, 0), alongStraight);
            world.run(0.5f);
            launch(world, car, topSpeed);
            press(OIS::KC_W);
            Outcome o;
            o.topSpeed = topSpeed;
            watch(world, car, wall ? 0.1f : 1.0f, o);
            m.run(world, car);
            watch(world, car, 4.0f, o);
            o.finalUp = upness(car);
            o.respawns = car->getRespawnCount();
            UserCarBehavior::releaseAll();
            report(sceneFile, m.name, o);
            EXPECT_EQ(0, o.respawns);
            EXPECT_GT(o.lowestUp, 0.0f);
            EXPECT_GT(o.finalUp, 0.9f);
        }
    }
}

// The scripted player, keys only, against the computer's lap in its own car.
TEST(KeysOnly, ScriptedPlayerLapsTrack3InEveryPlayerCarWithoutRespawn)
{
    const float computerLap = computerLapTime(COMPUTER_CAR);
    ASSERT_GT(computerLap, 0.0f);
    std::printf("[ keys only ] computer car %.1f s\n", computerLap);
    for (const char* sceneFile : PLAYER_CARS)
    {
        SCOPED_TRACE(sceneFile);
        RaceWorld world;
        world.addTrack3();
        Car* car = world.addCar("userCar1", new UserCarBehavior(), sceneFile, Ogre::Vector3(0, 2, 0));
        float lap = -1.0f;
        int decisions = 0;
        {
            KeyDriver driver(car, world.track);
            lap = lapTime(world, car, 2.0f * computerLap, [&](float s) { driver.frame(s); });
            decisions = driver.decisions;
        }
        std::printf("[ keys only ] %-18s %.1f s (%.2fx the computer), %d decisions, %d respawns\n", sceneFile,
                    lap, lap / computerLap, decisions, car->getRespawnCount());
        EXPECT_GT(lap, 0.0f);
        EXPECT_LE(lap, 1.3f * computerLap);
        EXPECT_EQ(0, car->getRespawnCount());
        EXPECT_LE(decisions, static_cast<int>(lap * 10.0f) + 1);
    }
}

// Each car driven by the computer: no car is a trap.
TEST(Balance, ComputerDrivenLapsLieWithinTenPercent)
{
    std::vector<float> laps;
    for (const char* sceneFile : ALL_CARS)
    {
        laps.push_back(computerLapTime(sceneFile));
        std::printf("[ balance   ] %-26s %.1f s\n", sceneFile, laps.back());
        EXPECT_GT(laps.back(), 0.0f) << sceneFile;
    }
    const float computer = laps.back();
    const float fastest = *std::min_element(laps.begin(), laps.end());
    const float slowest = *std::max_element(laps.begin(), laps.end());
    EXPECT_LE(slowest, 1.1f * fastest);
    for (float lap : laps)
        EXPECT_NEAR(lap, computer, 0.1f * computer);
}
