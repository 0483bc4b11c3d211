// Driving feel, headless: the game's cars at their top speed on W survive
// the player's sharp inputs, drive the same at any frame rate, lap Track3
// with the player's keys alone, and none laps far behind the others.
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

// At top speed on W (what W gives at the end of Track3's start straight):
// taps, a held turn, a held turn with the hand-brake, and straight into the
// straight's wall at about 30 degrees. Spinning and hitting the wall are
// allowed; rolling over or a respawn is not.
TEST(Stability, TopSpeedInputsKeepEveryCarOnItsWheels)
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
            RaceWorld world{headless::sceneManager()};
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

// The same five seconds of W at a steady 60 frames per second and at
// uneven slower rates (each frame 0.5 to 1.5 times the nominal length, as a
// loaded machine gives): the car reaches the same speed and place, because
// the world advances exactly as far as the clock.
TEST(FrameRate, WDrivesTheSameAtAnyFrameRate)
{
    const unsigned long nominalMs[] = { 16, 33, 50, 120 };
    float speedAt60 = 0.0f, distanceAt60 = 0.0f;
    for (unsigned long ms : nominalMs)
    {
        SCOPED_TRACE(std::to_string(ms) + " ms frames");
        RaceWorld world{headless::sceneManager(), 7};
        world.setupRace(1, PLAYER_CARS[2], new UserCarBehavior(), new AICarBehavior());
        Car* car = world.getUserCar();
        const Ogre::Vector3 start = car->getChassisNode()->_getDerivedPosition();
        unsigned long seed = ms, elapsed = 0;
        auto runFor = [&](unsigned long until) {
            while (elapsed < until)
            {
                seed = seed * 1103515245u + 12345u;
                const unsigned long frame = ms == 16 ? ms : ms / 2 + (seed >> 8) % (ms + 1);
                world.step(frame);
                elapsed += frame;
            }
        };
        runFor(2000);
        press(OIS::KC_W);
        runFor(7000);
        release(OIS::KC_W);
        const float distance = car->getChassisNode()->_getDerivedPosition().distance(start);
        if (ms == 16)
        {
            speedAt60 = car->speed;
            distanceAt60 = distance;
            ASSERT_GT(speedAt60 * Car::MPH_PER_UNIT, 50.0f);
        }
        EXPECT_NEAR(car->speed, speedAt60, 0.03f * speedAt60);
        EXPECT_NEAR(distance, distanceAt60, 0.05f * distanceAt60);
        UserCarBehavior::releaseAll();
    }
}

// A player on the keys alone: KeyDriver (the six driving keys, at most ten
// decisions a second) laps Track3 from the start in each of the player's
// cars, through all eight gates, without once being put back on the road,
// and within 1.3 times the computer's lap in its own car measured here.
// The driver is fixed; a change to the physics, a car or the steering that
// makes a car harder to keep on the road shows here.
TEST(KeysOnly, EveryPlayerCarLapsTrack3WithoutARespawn)
{
    int computerRespawns = 0;
    const float computer = computerLapTime(COMPUTER_CAR, 240.0f, &computerRespawns);
    ASSERT_GT(computer, 0.0f) << "the computer's car did not finish its lap";
    std::printf("[ keys only ] %-26s computer-driven lap %5.1f s, respawns %d\n", COMPUTER_CAR, computer,
                computerRespawns);
    for (const char* sceneFile : PLAYER_CARS)
    {
        SCOPED_TRACE(sceneFile);
        int respawns = 0;
        const float lap = keysOnlyLapTime(sceneFile, 240.0f, &respawns);
        std::printf("[ keys only ] %-26s keys-only lap %5.1f s (%.2fx the computer's), respawns %d\n", sceneFile,
                    lap, lap / computer, respawns);
        EXPECT_GT(lap, 0.0f) << "not through all eight gates";
        EXPECT_EQ(0, respawns);
        EXPECT_LE(lap, 1.3f * computer);
    }
}


// None of the cars is a trap: the computer's driver takes each of the four
// round Track3 (standing start, all eight gates) within 10 % of every other's
// time, without a respawn.
TEST(Balance, ComputerDrivenLapsOfEveryCarLieWithinTenPercent)
{
    float fastest = 0.0f, slowest = 0.0f;
    for (const char* sceneFile : ALL_CARS)
    {
        SCOPED_TRACE(sceneFile);
        int respawns = 0;
        const float lap = computerLapTime(sceneFile, 240.0f, &respawns);
        std::printf("[ balance   ] %-26s computer-driven lap %5.1f s, respawns %d\n", sceneFile, lap, respawns);
        ASSERT_GT(lap, 0.0f) << "not through all eight gates";
        EXPECT_EQ(0, respawns);
        fastest = fastest > 0.0f ? std::min(fastest, lap) : lap;
        slowest = std::max(slowest, lap);
    }
    EXPECT_LE(slowest, 1.1f * fastest) << "fastest " << fastest << " s, slowest " << slowest << " s";
}
