// Driving feel, headless: the game's cars at their top speed on W survive
// the player's sharp inputs, drive the same at any frame rate, lap Track3
// with the player's keys alone, none laps far behind the others, and the
// computer laps every circuit of the game.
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
#include "race/carroster.h"
#include "race/circuitcatalog.h"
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
            press(world, k);
        world.run(seconds);
        for (OIS::KeyCode k : keys)
            release(world, k);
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

    // The frame lengths of a run at `nominalMs`: steady at 16 ms (60 frames a
    // second), otherwise each frame 0.5 to 1.5 times the nominal length, as
    // a loaded machine gives, from a fixed sequence.
    class Frames
    {
    public:
        explicit Frames(unsigned long nominal) : nominalMs(nominal), seed(nominal) {}
        unsigned long next()
        {
            if (nominalMs == 16)
                return nominalMs;
            seed = seed * 1103515245u + 12345u;
            return nominalMs / 2 + (seed >> 8) % (nominalMs + 1);
        }

    private:
        unsigned long nominalMs;
        unsigned long seed;
    };
    const unsigned long FRAME_RATES_MS[] = { 16, 33, 50, 120 };

    // Heading of the car in the ground plane, radians.
    float headingOf(Car* car)
    {
        const Ogre::Vector3 f = car->getChassisNode()->_getDerivedOrientation() * Ogre::Vector3::UNIT_Z;
        return std::atan2(f.x, f.z);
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
            press(world, OIS::KC_W);
            Outcome o;
            o.topSpeed = topSpeed;
            watch(world, car, wall ? 0.1f : 1.0f, o);
            m.run(world, car);
            watch(world, car, 4.0f, o);
            o.finalUp = upness(car);
            o.respawns = car->getRespawnCount();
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
    float speedAt60 = 0.0f, distanceAt60 = 0.0f;
    for (unsigned long ms : FRAME_RATES_MS)
    {
        SCOPED_TRACE(std::to_string(ms) + " ms frames");
        RaceWorld world{headless::sceneManager(), 7};
        world.setupRace(1, PLAYER_CARS[2], new UserCarBehavior(), new AICarBehavior());
        Car* car = world.getUserCar();
        const Ogre::Vector3 start = car->getChassisNode()->_getDerivedPosition();
        Frames frames(ms);
        unsigned long elapsed = 0;
        auto runFor = [&](unsigned long until) {
            while (elapsed < until)
            {
                const unsigned long frame = frames.next();
                world.step(frame);
                elapsed += frame;
            }
        };
        runFor(2000);
        press(world, OIS::KC_W);
        runFor(7000);
        release(world, OIS::KC_W);
        const float distance = car->getChassisNode()->_getDerivedPosition().distance(start);
        if (ms == 16)
        {
            speedAt60 = car->speed;
            distanceAt60 = distance;
            ASSERT_GT(speedAt60 * Car::MPH_PER_UNIT, 50.0f);
        }
        EXPECT_NEAR(car->speed, speedAt60, 0.03f * speedAt60);
        EXPECT_NEAR(distance, distanceAt60, 0.05f * distanceAt60);
    }
}

// W alone goes where the car points: from standing on open ground, W held
// for 8 s and no other key, every car at every frame rate of the frame-rate
// test keeps its heading within half a degree and its line within half a
// unit sideways, the whole way.
TEST(StraightLine, WAloneHoldsTheLineOfEveryCarAtEveryFrameRate)
{
    for (const char* sceneFile : ALL_CARS)
        for (unsigned long ms : FRAME_RATES_MS)
        {
            SCOPED_TRACE(std::string(sceneFile) + ", " + std::to_string(ms) + " ms frames");
            RaceWorld world{headless::sceneManager()};
            world.addFloor();
            Car* car = world.addCar("userCar1", new UserCarBehavior(), sceneFile, Ogre::Vector3(0, 1, 0));
            Frames frames(ms);
            unsigned long elapsed = 0;
            while (elapsed < 1000)
            {
                const unsigned long frame = frames.next();
                world.step(frame);
                elapsed += frame;
            }
            const float heading = headingOf(car);
            const Ogre::Vector3 start = car->getChassisNode()->_getDerivedPosition();
            const Ogre::Vector3 side(std::cos(heading), 0.0f, -std::sin(heading));
            float turned = 0.0f, drift = 0.0f;
            press(world, OIS::KC_W);
            for (elapsed = 0; elapsed < 8000;)
            {
                const unsigned long frame = frames.next();
                world.step(frame);
                elapsed += frame;
                const float turn = std::remainder(headingOf(car) - heading, Ogre::Math::TWO_PI);
                turned = std::max(turned, std::fabs(Ogre::Radian(turn).valueDegrees()));
                drift = std::max(drift, std::fabs((car->getChassisNode()->_getDerivedPosition() - start).dotProduct(side)));
            }
            const float travelled = car->getChassisNode()->_getDerivedPosition().distance(start);
            std::printf("[ straight  ] %-26s %3lu ms frames: %5.1f mph after %5.1f units, heading %4.2f deg, "
                        "sideways %4.2f units, respawns %d\n", sceneFile, ms, car->speed * Car::MPH_PER_UNIT,
                        travelled, turned, drift, car->getRespawnCount());
            EXPECT_LE(turned, 0.5f);
            EXPECT_LE(drift, 0.5f);
            EXPECT_EQ(0, car->getRespawnCount());
        }
}

// After a respawn the car stands at the start facing down the track (from
// waypoint 0 towards waypoint 1), whichever way it lay when it came to grief
// and for either of its own causes: upside down, or wrecked.
TEST(Respawn, TheCarFacesDownTheTrack)
{
    struct Row { const char* cause; bool upsideDown; };
    const Row rows[] = { { "upside down", true }, { "wrecked", false } };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.cause);
        RaceWorld world{headless::sceneManager()};
        world.addTrack3();
        Car* car = world.addCar("userCar1", new UserCarBehavior(), PLAYER_CARS[1], Ogre::Vector3(0, 1, 0));
        // Towards the pit wall, across the start straight.
        place(car, Ogre::Vector3(-60, 1, 0), Ogre::Vector3(0.3f, 0, 1));
        if (row.upsideDown)
        {
            CarController::getSingletonPtr()->remove(car);
            car->getChassisNode()->roll(Ogre::Degree(180));
            CarController::getSingletonPtr()->add(car, Ogre::Vector3(-60, 1.5f, 0));
            world.step();
        }
        else
        {
            for (int shot = 0; shot < 10; ++shot)
                car->message("TakeDamage_Bullet");
            world.run(4.1f);
        }
        ASSERT_EQ(1, car->getRespawnCount());
        TrackData* track = world.getTrack();
        Ogre::Vector3 down = track->getWaypoint(1) - track->getWaypoint(0);
        down.y = 0.0f;
        const Ogre::Vector3 facing = car->getChassisNode()->_getDerivedOrientation() * Ogre::Vector3::UNIT_Z;
        EXPECT_GT(facing.dotProduct(down.normalisedCopy()), 0.99f);
        EXPECT_GT(upness(car), 0.99f);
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


// Each of the player's cars has a character, from its own properties file:
// one gets away quickest (0-60 mph at least 8 % quicker than the others),
// one turns round quickest (the U-turn from 40 mph at least 8 % quicker),
// one is fastest at the end of Track3's start straight (at least 8 %
// faster). The figures car selection shows (the roster's) are the ones
// measured here, within 5 %.
TEST(Characters, EachPlayerCarLeadsInItsOwnFigureByEightPercent)
{
    struct Figures { float sixty, turn, straight; };
    Figures measured[CarRoster::PLAYER_CAR_COUNT];
    for (int i = 0; i < CarRoster::PLAYER_CAR_COUNT; ++i)
    {
        const CarRosterEntry& entry = CarRoster::player(i);
        SCOPED_TRACE(entry.sceneFile);
        Figures& f = measured[i];
        {
            RaceWorld world{headless::sceneManager()};
            world.addFloor();
            Car* car = world.addCar("userCar1", new UserCarBehavior(), entry.sceneFile, Ogre::Vector3(0, 1, 0));
            world.run(1.0f);
            f.sixty = zeroToSixty(world, car);
        }
        {
            RaceWorld world{headless::sceneManager()};
            world.addFloor();
            Car* car = world.addCar("userCar1", new UserCarBehavior(), entry.sceneFile, Ogre::Vector3(0, 1, 0));
            world.run(1.0f);
            f.turn = uTurn(world, car, 40.0f / Car::MPH_PER_UNIT);
        }
        f.straight = endOfStraightSpeed(entry.sceneFile) * Car::MPH_PER_UNIT;
        std::printf("[ character ] %-26s 0-60 mph %4.2f s, U-turn from 40 mph %4.2f s, end of the straight %5.1f mph\n",
                    entry.sceneFile, f.sixty, f.turn, f.straight);
        ASSERT_GT(f.sixty, 0.0f);
        ASSERT_GT(f.turn, 0.0f);
        EXPECT_NEAR(entry.zeroToSixty, f.sixty, 0.05f * f.sixty);
        EXPECT_NEAR(entry.uTurn, f.turn, 0.05f * f.turn);
        EXPECT_NEAR(entry.straightMph, f.straight, 0.05f * f.straight);
    }
    // The characters: the halo racer (car2) gets away best, the armoured
    // runner (car3) turns best, the dune buggy (car1) is fastest down the
    // straight.
    const int getaway = 1, turner = 2, straight = 0;
    for (int other = 0; other < CarRoster::PLAYER_CAR_COUNT; ++other)
    {
        SCOPED_TRACE(CarRoster::player(other).sceneFile);
        if (other != getaway)
            EXPECT_LE(measured[getaway].sixty, 0.92f * measured[other].sixty);
        if (other != turner)
            EXPECT_LE(measured[turner].turn, 0.92f * measured[other].turn);
        if (other != straight)
            EXPECT_GE(measured[straight].straight, 1.08f * measured[other].straight);
    }
}

// None of the cars is a trap: the computer's driver takes each of the four
// round Track3 (standing start, all eight gates) within 5 % of every other's
// time, without a respawn.
TEST(Balance, ComputerDrivenLapsOfEveryCarLieWithinFivePercent)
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
    EXPECT_LE(slowest, 1.05f * fastest) << "fastest " << fastest << " s, slowest " << slowest << " s";
}

// Every circuit of the game is one the computer can drive: alone from the
// start, in each of the four cars and at each level, it passes every gate
// without once being put back on the road. The circuits other than Track3
// have bends the heading error alone takes too fast; their speed plans
// are what this holds.
TEST(Circuits, TheComputerLapsEachInEveryCarAtEveryLevelWithoutARespawn)
{
    const std::vector<std::string> circuits = CircuitCatalog::game().names();
    ASSERT_FALSE(circuits.empty()) << "the game lists no circuit";
    for (const std::string& circuit : circuits)
        for (RaceSetup::Difficulty level : { RaceSetup::EASY, RaceSetup::NORMAL, RaceSetup::HARD })
            for (const char* sceneFile : ALL_CARS)
            {
                SCOPED_TRACE(circuit + " " + RaceSetup::difficultyName(level) + " " + sceneFile);
                int respawns = 0;
                const float lap = computerLapTime(sceneFile, 300.0f, &respawns, circuit, level);
                EXPECT_GT(lap, 0.0f) << "not through all eight gates";
                EXPECT_EQ(0, respawns);
            }
}
