// The race plays: headless races on the game's own cars and Track3,
// stepped at 60 Hz.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include <OIS/OISKeyboard.h>
#include <OgreSceneNode.h>

#include "headlessrace.h"
#include "race/aicarbehavior.h"
#include "race/driverprofile.h"
#include "race/aiweaponbehavior.h"
#include "race/bullet.h"
#include "race/car.h"
#include "race/carcontroller.h"
#include "race/objectmanager.h"
#include "race/trackdata.h"
#include "race/usercarbehavior.h"
#include "racescreen/drivingkeys.h"

namespace
{

    Ogre::Vector3 axis(Car* car, const Ogre::Vector3& local)
    {
        return car->getChassisNode()->getOrientation() * local;
    }
    float planarSpeed(Car* car)
    {
        return Ogre::Vector3(car->velocity.x, 0, car->velocity.z).length();
    }
}

// W on the flat floor: fast within 10 s and upright all the way; then a
// full circle on A or D without rolling over; then the hand-brake stops it.
TEST(RaceSimulation, PlayerCarAcceleratesTurnsAndStops)
{
    for (const char* sceneFile : { "duneCar_v2.scene", "haloCar_v2.scene", "BrinCar_v2.scene" })
    {
        for (OIS::KeyCode turnKey : { OIS::KC_A, OIS::KC_D })
        {
            SCOPED_TRACE(std::string(sceneFile) + (turnKey == OIS::KC_A ? " left" : " right"));
            RaceWorld world{headless::sceneManager()};
            world.addFloor();
            Car* car = world.addCar("userCar1", new UserCarBehavior(), sceneFile, Ogre::Vector3(0, 2, 0));
            CarController* controller = CarController::getSingletonPtr();

            world.setUserInput(DriveInput{DriveInput::ACCELERATE});
            float reachedAt = -1.0f;
            float lowestUp = 1.0f;
            for (int frame = 1; frame <= 600; ++frame)
            {
                world.step();
                lowestUp = std::min(lowestUp, axis(car, Ogre::Vector3::UNIT_Y).y);
                if (reachedAt < 0.0f && car->speed > 25.0f)
                    reachedAt = frame * RaceWorld::FRAME_MS / 1000.0f;
            }
            EXPECT_GT(reachedAt, 0.0f) << "top speed " << car->speed;
            EXPECT_GT(lowestUp, 0.7f);
            EXPECT_TRUE(controller->isDrivable(car));

            // Turn: off the throttle, A or D held, until the heading has
            // gone through a full circle. (Full throttle and full lock
            // together spin the car out and roll it, as a real car would.
            // The player's lock shrinks with speed, so the circle is
            // wide while the car is fast.)
            world.setUserInput(DriveInput{DrivingKeys::bitOf(turnKey)});
            Ogre::Vector3 heading = axis(car, Ogre::Vector3::UNIT_Z);
            float turned = 0.0f;
            lowestUp = 1.0f;
            for (int frame = 0; frame < 2400 && std::fabs(turned) < 360.0f; ++frame)
            {
                world.step();
                const Ogre::Vector3 now = axis(car, Ogre::Vector3::UNIT_Z);
                const float a = std::atan2(heading.x, heading.z) - std::atan2(now.x, now.z);
                turned += Ogre::Radian(std::remainder(a, 2 * Ogre::Math::PI)).valueDegrees();
                heading = now;
                lowestUp = std::min(lowestUp, axis(car, Ogre::Vector3::UNIT_Y).y);
            }
            EXPECT_GE(std::fabs(turned), 360.0f);
            EXPECT_GT(lowestUp, 0.7f);
            EXPECT_FLOAT_EQ(100.0f, car->getHitPoints());   // never respawned or hurt

            // Stop: hand-brake held.
            world.setUserInput(DriveInput{DriveInput::HANDBRAKE});
            world.run(5.0f);
            EXPECT_LT(planarSpeed(car), 1.0f);
        }
    }
}

namespace
{
    // The race of stage 1: Track3, the player's car standing at the start,
    // the computer's car driving.
    struct Track3Race
    {
        RaceWorld world{headless::sceneManager()};
        Car* userCar;
        Car* aiCar;
        AICarBehavior* ai = new AICarBehavior();

        Track3Race()
        {
            world.addTrack3();
            userCar = world.addCar("userCar1", new UserCarBehavior(), "duneCar_v2.scene", Ogre::Vector3(0, 2, 0));
            aiCar = world.addCar("aiCar1", ai, "Base_Car10_reduced2.scene", Ogre::Vector3(-2, 2, 3));
        }
    };
}

TEST(RaceSimulation, ComputerCarLapsTrack3ThroughAllGates)
{
    Track3Race race;
    const int waypoints = race.world.getTrack()->getWaypointCount();
    ASSERT_GT(waypoints, 8);
    ASSERT_EQ(8u, race.world.getTrack()->getCheckpointIndices().size());

    float finishedAt = -1.0f;
    int laps = 0;
    int last = race.ai->getCurrentWaypoint();
    std::vector<float> lapTimes;
    float lapStart = 0.0f;
    for (int frame = 1; frame <= 3 * 120 * 60 && laps < 3; ++frame)
    {
        race.world.step();
        const float t = frame * RaceWorld::FRAME_MS / 1000.0f;
        if (finishedAt < 0.0f && race.aiCar->isFinished())
            finishedAt = t;
        const int now = race.ai->getCurrentWaypoint();
        if (now < last && last > waypoints / 2)
        {
            ++laps;
            lapTimes.push_back(t - lapStart);
            lapStart = t;
        }
        last = now;
    }
    EXPECT_GT(finishedAt, 0.0f);
    EXPECT_LT(finishedAt, 120.0f);
    ASSERT_EQ(3, laps);
    for (float lap : lapTimes)
        EXPECT_LT(lap, 120.0f);
}

TEST(RaceSimulation, ShotFromBehindCostsTenAndTheComputerFiresBack)
{
    Track3Race race;
    race.world.run(3.0f);   // the computer car drives off ahead of the player
    race.userCar->message("AddWeapon");
    race.aiCar->message("AddWeapon");   // as from the pickup on its way

    // Aim from the player's car as the chase camera does, straight at the
    // computer's car, inside the 0.7-radian cone.
    Ogre::SceneNode* chassis = race.userCar->getChassisNode();
    const Ogre::Vector3 muzzle = chassis->convertLocalToWorldPosition(Ogre::Vector3(1.5f, 1.0f, 0.75f));
    const Ogre::Vector3 forward = chassis->convertLocalToWorldPosition(Ogre::Vector3::UNIT_Z) -
                                  chassis->_getDerivedPosition();
    const Ogre::Vector3 aim = (race.aiCar->getChassisNode()->_getDerivedPosition() +
                               race.aiCar->velocity * 0.3f - muzzle).normalisedCopy();
    ASSERT_LT(forward.angleBetween(aim).valueRadians(), 0.7f);
    ASSERT_TRUE(race.userCar->canFire());
    ObjectManager::fireBullet(muzzle, aim, 50.0f, chassis->_getDerivedOrientation(), race.userCar);
    race.userCar->markFired(true);

    race.world.run(2.0f);
    EXPECT_FLOAT_EQ(90.0f, race.aiCar->getHitPoints());
    EXPECT_EQ(race.userCar, race.ai->getWeapon()->getTarget());

    // It fires back once the player's car is ahead of it (on its way round).
    auto firedBack = [&race]() {
        for (Object* object : ObjectManager::getSingletonPtr()->getObjects())
        {
            Bullet* bullet = dynamic_cast<Bullet*>(object);
            if (bullet && bullet->getOwner() == race.aiCar)
                return true;
        }
        return false;
    };
    bool fired = false;
    for (int frame = 0; frame < 150 * 60 && !fired; ++frame)
    {
        race.world.step();
        fired = firedBack();
    }
    EXPECT_TRUE(fired);
}

namespace
{
    // A race of `opponents` computer cars as the game sets it up, the
    // player's car driven by the player's behaviour.
    struct FieldRace
    {
        RaceWorld   world{headless::sceneManager(), 4};
        explicit FieldRace(int opponents)
        {
            RaceSetup setup;
            setup.opponents = opponents;
            world.setupRace(1, setup, RaceWorld::carSceneFile("car2"), new UserCarBehavior(), new AICarBehavior());
        }
        Ogre::Vector3 flat(const Car* car) const
        {
            Ogre::Vector3 p = car->getWorldPosition();
            p.y = 0;
            return p;
        }
    };
}

// 3, 2, 1, GO: the whole field stands on its brakes, the player's throttle
// held all along, and nothing of the race happens before GO; at GO the
// throttle drives and the computer cars go.
TEST(RaceSimulation, CountdownHoldsEveryCarUntilGo)
{
    FieldRace race(5);
    RaceWorld& world = race.world;
    ASSERT_EQ(6u, world.getCars().size());
    world.setUserInput(DriveInput{DriveInput::ACCELERATE});
    world.startCountdown();
    std::vector<Ogre::Vector3> grid;
    for (const Car* car : world.getCars())
        grid.push_back(race.flat(car));

    std::vector<int> numbers;
    while (world.isCountingDown())
    {
        if (numbers.empty() || numbers.back() != world.getCountdownNumber())
            numbers.push_back(world.getCountdownNumber());
        world.countdownStep();
    }
    EXPECT_EQ((std::vector<int>{ 3, 2, 1 }), numbers);
    EXPECT_EQ(0, world.getCountdownNumber());
    EXPECT_EQ(0u, world.getFrameCount());   // the race's own clock starts at GO
    for (size_t i = 0; i < grid.size(); ++i)
    {
        const Car* car = world.getCars()[i];
        SCOPED_TRACE(car->getName());
        EXPECT_LE(race.flat(car).distance(grid[i]), 0.05f);
        EXPECT_EQ(0.0f, car->getLedger().getClock());
        EXPECT_EQ(0, car->getCheckpointMask());
    }

    world.run(3.0f);
    for (size_t i = 0; i < grid.size(); ++i)
    {
        SCOPED_TRACE(world.getCars()[i]->getName());
        EXPECT_GT(race.flat(world.getCars()[i]).distance(grid[i]), 3.0f);
    }
}

// The full field leaves the grid without a pile-up: nobody is put back on
// the road in the first ten seconds, whatever the seed.
TEST(RaceSimulation, FieldStartsWithoutAPileUp)
{
    for (std::uint64_t seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE(seed);
        RaceWorld world(headless::sceneManager(), seed);
        RaceSetup setup;
        setup.opponents = 5;
        world.setupRace(1, setup, RaceWorld::carSceneFile("car1"), new AICarBehavior(), new AICarBehavior());
        world.startCountdown();
        world.runCountdown();
        world.run(10.0f);
        for (const Car* car : world.getCars())
            EXPECT_EQ(0, car->getRespawnCount()) << car->getName();
    }
}

// The levels on Track3, a computer car alone with the same seed's
// variations: Easy's laps are slower than Normal's, Normal's slower than
// Hard's.
TEST(RaceSimulation, EasyLapsSlowerThanNormalSlowerThanHard)
{
    const std::uint64_t seed = 4;
    const RaceSetup::Difficulty levels[] = { RaceSetup::EASY, RaceSetup::NORMAL, RaceSetup::HARD };
    float finish[3] = { 0, 0, 0 };
    for (int level = 0; level < 3; ++level)
    {
        SCOPED_TRACE(RaceSetup::difficultyName(levels[level]));
        RaceWorld world(headless::sceneManager(), seed);
        world.addTrack3();
        AICarBehavior* driver = new AICarBehavior();
        driver->setProfile(DriverProfile::forLevel(levels[level], false).varied(seed, 1));
        Car* car = world.addCar("aiCar1", driver, "Base_Car10_reduced2.scene", Ogre::Vector3(0, 2, 0));
        car->setLapCount(2);
        while (!car->isFinished() && world.getElapsedMs() < 300000)
            world.step();
        ASSERT_TRUE(car->isFinished());
        finish[level] = car->getLedger().getFinishTime();
        std::printf("[ levels    ] %-6s two laps alone %6.2f s\n", RaceSetup::difficultyName(levels[level]),
                    finish[level]);
    }
    EXPECT_GT(finish[0], finish[1]);
    EXPECT_GT(finish[1], finish[2]);
}
