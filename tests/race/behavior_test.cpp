// The drivers: the player's keys and the computer's path, throttle, stuck
// and weapon rules.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <OIS/OISKeyboard.h>
#include <OgreSceneNode.h>

#include "headlessrace.h"
#include "physics/physics.h"
#include "physics/rigidbody.h"
#include "race/aicarbehavior.h"
#include "race/aiweaponbehavior.h"
#include "race/driverprofile.h"
#include "physics/collisiongroups.h"
#include "race/car.h"
#include "race/carcontroller.h"
#include "race/objectmanager.h"
#include "race/trackdata.h"
#include "race/usercarbehavior.h"
#include "racescreen/drivingkeys.h"
#include "scratchdir.h"

namespace
{
    const float PI = 3.1415927f;

    struct Drivers : public ::testing::Test
    {
        RaceWorld world{headless::sceneManager()};
        Drivers() { world.addFloor(); }

        float steeringAngle(Car* car)
        {
            auto* joint = static_cast<btGeneric6DofSpring2Constraint*>(
                world.getPhysics()->findConstraint(car->getWheelNode(0)));
            return joint->getRotationalLimitMotor(2)->m_loLimit;
        }
        bool rearLocked(Car* car)
        {
            auto* joint = static_cast<btGeneric6DofSpring2Constraint*>(
                world.getPhysics()->findConstraint(car->getWheelNode(2)));
            return joint->getRotationalLimitMotor(0)->m_loLimit == 0.0f &&
                   joint->getRotationalLimitMotor(0)->m_hiLimit == 0.0f;
        }
        // Drive torque on the front left wheel about its axle.
        float driveTorque(Car* car)
        {
            Ogre::SceneNode* wheel = car->getWheelNode(0);
            const btVector3 t = world.getPhysics()->findBody(wheel)->getBulletRigidBody()->getTotalTorque();
            const Ogre::Vector3 axle = (wheel->convertLocalToWorldPosition(Ogre::Vector3::UNIT_X) -
                                        wheel->_getDerivedPosition()).normalisedCopy();
            return Ogre::Vector3(t.x(), t.y(), t.z()).dotProduct(axle);
        }
        // A track file of the given waypoints and width, loaded into the world.
        void setPath(const std::vector<Ogre::Vector3>& points, float width)
        {
            std::ostringstream text;
            for (const Ogre::Vector3& p : points)
                text << "wp " << p.x << " " << p.y << " " << p.z << "\n";
            text << "width " << width << "\n";
            const ScratchDir folder("ravelin_path_");
            world.getTrack()->loadTrack(folder.write("path.track", text.str()));
        }
    };

    // The race's key-to-drive mapping with `held` down, handed to the world.
    void hold(RaceWorld& world, std::initializer_list<OIS::KeyCode> held)
    {
        DrivingKeys keys;
        for (OIS::KeyCode k : held)
            keys.press(k);
        world.setUserInput(keys.input());
    }
}

TEST_F(Drivers, PlayerKeysBecomeCommands)
{
    Car* car = addBoxCar(world, "userCar1", new UserCarBehavior(), Ogre::Vector3(0, 1, 0), nullptr,
                         headless::PLANTED_CAR);
    const float power = car->getPower();
    struct Row
    {
        std::vector<OIS::KeyCode> held;
        float torque;      // times power, on each front wheel
        float steer;       // fraction of pi
        bool  handbrake;
        bool  boost;
    };
    const Row rows[] = {
        { {}, 0.0f, 0.0f, false, false },
        { { OIS::KC_W }, 1.0f, 0.0f, false, false },
        { { OIS::KC_S }, -0.5f, 0.0f, false, false },
        { { OIS::KC_W, OIS::KC_S }, 0.5f, 0.0f, false, false },
        { { OIS::KC_A }, 0.0f, 0.15f, false, false },
        { { OIS::KC_D }, 0.0f, -0.15f, false, false },
        { { OIS::KC_A, OIS::KC_D }, 0.0f, -0.15f, false, false },   // right wins
        { { OIS::KC_SPACE }, 0.0f, 0.0f, true, false },
        { { OIS::KC_LSHIFT }, 0.0f, 0.0f, false, true },
        { { OIS::KC_LSHIFT, OIS::KC_W }, 3.0f, 0.0f, false, true },
        { { OIS::KC_Q, OIS::KC_E, OIS::KC_RETURN }, 0.0f, 0.0f, false, false },   // not driving keys
    };
    for (const Row& row : rows)
    {
        DrivingKeys keys;
        for (OIS::KeyCode k : row.held)
            keys.press(k);
        world.setUserInput(keys.input());
        // Long enough for the eased steering to settle at its lock.
        for (int frame = 0; frame < 30; ++frame)
        {
            world.getPhysics()->stepSimulation(17);   // forces of the previous frame are spent
            car->update(16);
        }
        EXPECT_NEAR(row.torque * power, driveTorque(car), 1e-3f) << "row " << &row - rows;
        const float lock = UserCarBehavior::steeringLimit(car->speed) / UserCarBehavior::STEER_FRACTION;
        EXPECT_NEAR(row.steer * lock * PI, steeringAngle(car), 1e-4f) << "row " << &row - rows;
        EXPECT_EQ(row.handbrake, rearLocked(car)) << "row " << &row - rows;
        EXPECT_EQ(row.boost, car->isBoosting()) << "row " << &row - rows;
        for (OIS::KeyCode k : row.held)
            keys.release(k);
        world.setUserInput(keys.input());
    }
    car->update(16);
    EXPECT_FALSE(car->isBoosting());   // boost follows the key
}

// The player's keyboard steering: full lock standing after a quarter second,
// back to straight in half that, a smaller lock the faster the car goes.
TEST_F(Drivers, PlayerSteeringEasesToALockThatShrinksWithSpeed)
{
    Car* car = addBoxCar(world, "userCar1", new UserCarBehavior(), Ogre::Vector3(0, 1, 0));
    hold(world, { OIS::KC_A });
    car->update(16);
    EXPECT_GT(steeringAngle(car), 0.0f);
    EXPECT_LT(steeringAngle(car), 0.05f * PI);              // not at once
    for (int frame = 0; frame < 15; ++frame)
        car->update(16);
    EXPECT_NEAR(0.15f * PI, steeringAngle(car), 1e-4f);     // 0.25 s: full lock standing
    hold(world, {});
    for (int frame = 0; frame < 8; ++frame)
        car->update(16);
    EXPECT_NEAR(0.0f, steeringAngle(car), 1e-6f);           // straight again in 0.13 s

    const struct { float speed, lock; } rows[] = { { 0.0f, 0.15f }, { 8.0f, 0.075f }, { 24.0f, 0.0375f } };
    for (const auto& row : rows)
        EXPECT_NEAR(row.lock, UserCarBehavior::steeringLimit(row.speed), 1e-6f) << row.speed;
}

TEST(ComputerRules, HeadingErrorFoldsIntoHalfTurns)
{
    struct Row { float diff, folded; };
    for (const Row& r : { Row{ 190, -170 }, Row{ -190, 170 }, Row{ 180, 180 }, Row{ 20, 20 }, Row{ -350, 10 } })
        EXPECT_FLOAT_EQ(r.folded, AICarBehavior::foldDegrees(r.diff)) << r.diff;
}

TEST(ComputerRules, ThrottleFromHeadingErrorAndSpeed)
{
    struct Row { float diff, speed, throttle; };
    const Row rows[] = {
        { 5, 20, 1.0f },  { 10, 20, 1.0f },  { 20, 0, 0.7f },   { 20, 30, 0.7f },
        { 30, 6, -0.05f }, { -30, 6, -0.05f }, { 30, 4, 0.7f }, { 30, 5, 0.7f }, { 25, 20, 0.7f },
    };
    for (const Row& r : rows)
        EXPECT_FLOAT_EQ(r.throttle, AICarBehavior::throttleFor(r.diff, r.speed)) << r.diff << " at " << r.speed;
}

TEST(ComputerRules, StuckTimerStartsOnTheFirstSlowFrameAndResetsAfter3000ms)
{
    struct Row { unsigned long frameMs; int resetOnFrame; };
    for (const Row& r : { Row{ 16, 189 }, Row{ 1000, 5 }, Row{ 3000, 3 } })
    {
        AICarBehavior ai;
        int frame = 0;
        while (!ai.countStuck(0.2f, r.frameMs))
            ASSERT_LT(++frame, 1000);
        EXPECT_EQ(r.resetOnFrame, frame + 1) << r.frameMs << " ms frames";
    }
    AICarBehavior ai;
    for (int i = 0; i < 150; ++i)
        ai.countStuck(0.2f, 16);
    EXPECT_FALSE(ai.countStuck(0.7f, 16));   // moving again clears the timer
    EXPECT_FALSE(ai.isStuck());
}

TEST_F(Drivers, ComputerSteersTowardsTheNextWaypoint)
{
    // Facing +Z with the next waypoint 20 degrees to the +X side.
    const float a = Ogre::Degree(20).valueRadians();
    setPath({ Ogre::Vector3(0, 0, 0), Ogre::Vector3(40 * std::sin(a), 1, 40 * std::cos(a)),
              Ogre::Vector3(-40, 0, 20) }, 50.0f);
    Car* car = addBoxCar(world, "aiCar1", new AICarBehavior(), Ogre::Vector3(0, 1, 0), nullptr,
                         headless::PLANTED_CAR);
    world.getPhysics()->stepSimulation(17);
    car->update(16);
    EXPECT_NEAR(0.008f * PI, steeringAngle(car), 1e-4f);
    EXPECT_NEAR(0.7f * car->getPower(), driveTorque(car), 1e-2f);
}

TEST_F(Drivers, StuckWreckIsResetOntoThePathFacingTheNextWaypoint)
{
    setPath({ Ogre::Vector3(0, 0, 0), Ogre::Vector3(-30, 0, 10), Ogre::Vector3(-30, 0, 60) }, 5.0f);
    Car* car = addBoxCar(world, "aiCar1", new AICarBehavior(), Ogre::Vector3(0, 1, 0));
    CarController* controller = CarController::getSingletonPtr();
    car->message("TakeDamage_Bullet");
    for (int i = 0; i < 9; ++i)
        car->message("TakeDamage_Bullet");
    ASSERT_TRUE(controller->isWrecked(car));

    // Slow for over 3 s, before its own 4 s respawn: reset with the frame
    // that counts the stuck time out, dropped from a metre above the path.
    const unsigned long long limitMs = world.getElapsedMs() + 3300;
    while (car->getRespawnCount() == 0 && world.getElapsedMs() < limitMs)
        world.step();
    ASSERT_EQ(1, car->getRespawnCount());
    EXPECT_NEAR(1.0f, car->getChassisNode()->getPosition().y, 0.01f);
    world.run(limitMs / 1000.0f - world.getElapsedMs() / 1000.0f);

    EXPECT_TRUE(controller->isDrivable(car));
    EXPECT_FALSE(car->isAlive());
    Ogre::SceneNode* chassis = car->getChassisNode();
    EXPECT_NEAR(0.0f, chassis->getPosition().x, 0.2f);
    EXPECT_NEAR(0.0f, chassis->getPosition().z, 0.2f);
    const Ogre::Vector3 forward = chassis->getOrientation() * Ogre::Vector3::UNIT_Z;
    const Ogre::Vector3 towardsNext = Ogre::Vector3(-30, 0, 10).normalisedCopy();
    EXPECT_GT(forward.dotProduct(towardsNext), 0.98f);
}
TEST_F(Drivers, ComputerFiresOnlyAtItsShooterInsideTheCone)
{
    setPath({ Ogre::Vector3(0, 0, 0), Ogre::Vector3(0, 0, 100), Ogre::Vector3(50, 0, 50) }, 50.0f);
    AICarBehavior* ai = new AICarBehavior();
    Car* aiCar = addBoxCar(world, "aiCar1", ai, Ogre::Vector3(0, 1, 0));
    Car* ahead = addBoxCar(world, "userCar1", nullptr, Ogre::Vector3(0, 1, 20));
    aiCar->message("AddWeapon");
    ObjectManager* registry = ObjectManager::getSingletonPtr();
    const size_t objects = registry->getObjects().size();

    ai->getWeapon()->update(16);
    EXPECT_EQ(30, aiCar->getAmmo());   // nobody has shot it yet

    ai->onShotBy(ahead);
    ai->getWeapon()->update(16);
    EXPECT_EQ(29, aiCar->getAmmo());
    EXPECT_EQ(objects + 1, registry->getObjects().size());
    ai->getWeapon()->update(16);
    EXPECT_EQ(29, aiCar->getAmmo());   // cool-down

    // Off the forward axis by more than 0.7 radians: no shot, no ammunition spent.
    CarController::getSingletonPtr()->remove(ahead);
    CarController::getSingletonPtr()->add(ahead, Ogre::Vector3(20, 1, 15));
    for (int i = 0; i < 40; ++i)
        aiCar->update(16);
    EXPECT_EQ(29, aiCar->getAmmo());
}

namespace
{
    // How near a shot from `muzzle` along `aim` at `shotSpeed` passes a
    // target of `position` moving at `velocity`, both in straight lines.
    float closestPass(const Ogre::Vector3& muzzle, const Ogre::Vector3& aim, float shotSpeed,
                      const Ogre::Vector3& position, const Ogre::Vector3& velocity)
    {
        const Ogre::Vector3 shotVelocity = aim.normalisedCopy() * shotSpeed;
        const Ogre::Vector3 gap = position - muzzle, closing = velocity - shotVelocity;
        const float t = std::max(0.0f, -gap.dotProduct(closing) / closing.squaredLength());
        return (gap + closing * t).length();
    }
}

// A target crossing the cone: the fixed lead of the game's own driver lands
// only near a slow target, Hard's lead wherever the target drives.
TEST(ComputerAim, LeadMeetsATargetCrossingTheCone)
{
    const Ogre::Vector3 chassis(0, 1, 0), muzzle(0, 2.5f, 1);
    const float shotSpeed = 50.0f, HIT = 1.0f;   // within a car's half width
    struct Row { float speed, distance, angleDeg; bool fixedLeadHits; };
    const Row rows[] = {
        { 0, 30, 0, true },     { 4, 20, 0, true },
        { 20, 30, 0, false },   { 30, 50, 20, false },  { 40, 25, -30, false }, { 15, 60, 35, false },
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(std::to_string(r.speed) + " units/s at " + std::to_string(r.distance) + " units, " +
                     std::to_string(r.angleDeg) + " degrees");
        const float a = Ogre::Degree(r.angleDeg).valueRadians();
        const Ogre::Vector3 position(r.distance * std::sin(a), 1, r.distance * std::cos(a));
        const Ogre::Vector3 velocity(r.speed, 0, 0);   // straight across the car's forward axis
        const Ogre::Vector3 hard = AIWeaponBehavior::aimAt(true, chassis, muzzle, position, velocity, shotSpeed);
        EXPECT_LT(closestPass(muzzle, hard, shotSpeed, position, velocity), HIT);
        const Ogre::Vector3 normal = AIWeaponBehavior::aimAt(false, chassis, muzzle, position, velocity, shotSpeed);
        EXPECT_EQ(r.fixedLeadHits, closestPass(muzzle, normal, shotSpeed, position, velocity) < HIT);
    }
    // A target that outruns the shot is aimed at where it stands.
    EXPECT_EQ(Ogre::Vector3(0, 0, 30),
              AIWeaponBehavior::interceptAim(Ogre::Vector3::ZERO, Ogre::Vector3(0, 0, 30), Ogre::Vector3(0, 0, 80), 50));
}

// The levels' speed plans: Easy brakes at lesser heading errors and drives
// slower, Hard keeps the throttle open through lesser bends; the Normal
// level is the game's rule.
TEST(ComputerRules, LevelsMoveTheBrakingPointAndTheSpeedPlan)
{
    const DriverProfile easy = DriverProfile::forLevel(RaceSetup::EASY, false);
    const DriverProfile normal = DriverProfile::forLevel(RaceSetup::NORMAL, false);
    const DriverProfile hard = DriverProfile::forLevel(RaceSetup::HARD, false);
    EXPECT_EQ(DriverProfile(), normal);
    EXPECT_TRUE(hard.aggressive);
    struct Row { float diff, speed; };
    for (const Row& r : { Row{ 5, 20 }, Row{ 12, 20 }, Row{ 20, 20 }, Row{ 30, 20 }, Row{ 30, 3 }, Row{ 40, 20 } })
    {
        SCOPED_TRACE(std::to_string(r.diff) + " degrees at " + std::to_string(r.speed));
        EXPECT_FLOAT_EQ(AICarBehavior::throttleFor(r.diff, r.speed), AICarBehavior::throttleFor(r.diff, r.speed, normal));
        EXPECT_LE(AICarBehavior::throttleFor(r.diff, r.speed, easy), AICarBehavior::throttleFor(r.diff, r.speed, normal));
        EXPECT_GE(AICarBehavior::throttleFor(r.diff, r.speed, hard), AICarBehavior::throttleFor(r.diff, r.speed, normal));
    }
    EXPECT_FLOAT_EQ(-0.05f, AICarBehavior::throttleFor(20, 20, easy));   // Easy already brakes
    EXPECT_FLOAT_EQ(1.0f, AICarBehavior::throttleFor(15, 20, hard));     // where Normal eases off

    // The seed's variations stay within their bounds, and are the seed's.
    for (std::uint64_t seed : { 1u, 2u, 99u })
        for (int number = 0; number <= 5; ++number)
        {
            const DriverProfile v = hard.varied(seed, number);
            EXPECT_LE(std::fabs(v.lineOffset), DriverProfile::MAX_LINE_OFFSET);
            EXPECT_LE(std::fabs(v.brakeDegrees - hard.brakeDegrees), DriverProfile::MAX_BRAKE_SHIFT);
            EXPECT_LE(v.reactionMs - hard.reactionMs, DriverProfile::MAX_EXTRA_REACTION_MS);
            EXPECT_EQ(v, hard.varied(seed, number));
        }
    EXPECT_NE(hard.varied(1, 1), hard.varied(2, 1));
    EXPECT_NE(hard.varied(1, 1), hard.varied(1, 2));
}

// On the attack a driver fires at the nearest rival ahead within its range,
// never at one behind a wall; the game's own driver waits to be shot.
TEST(ComputerAttack, FiresAtTheNearestRivalAheadButNotThroughAWall)
{
    struct Row { const char* what; bool aggressive; Ogre::Vector3 rival; bool wall; bool fires; };
    const Row rows[] = {
        { "ahead",                  true,  Ogre::Vector3(0, 1, 20),  false, true },
        { "ahead, not attacking",   false, Ogre::Vector3(0, 1, 20),  false, false },
        { "beside",                 true,  Ogre::Vector3(20, 1, 5),  false, false },
        { "out of range",           true,  Ogre::Vector3(0, 1, 95),  false, false },
        { "behind a wall",          true,  Ogre::Vector3(0, 1, 20),  true,  false },
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        RaceWorld race(headless::sceneManager());
        race.addFloor();
        std::ostringstream text;
        for (const Ogre::Vector3& p : { Ogre::Vector3(0, 0, 0), Ogre::Vector3(0, 0, 100), Ogre::Vector3(50, 0, 50) })
            text << "wp " << p.x << " " << p.y << " " << p.z << "\n";
        text << "width 50\n";
        const ScratchDir folder("ravelin_attack_");
        race.getTrack()->loadTrack(folder.write("path.track", text.str()));
        if (r.wall)
        {
            Ogre::SceneNode* wall = race.getSceneManager()->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 2, 10));
            wall->attachObject(race.getSceneManager()->createEntity(Ogre::SceneManager::PT_CUBE));
            wall->setScale(0.2f, 0.1f, 0.01f);   // 20 wide, 10 high, 1 thick
            race.getPhysics()->addStaticBody(wall, Physics::SHAPE_BOX, CollisionGroups::STAGE.group,
                                             CollisionGroups::STAGE.mask, true);
        }
        AICarBehavior* ai = new AICarBehavior();
        ai->setProfile(DriverProfile::forLevel(RaceSetup::NORMAL, r.aggressive));
        Car* aiCar = addBoxCar(race, "aiCar1", ai, Ogre::Vector3(0, 1, 0));
        addBoxCar(race, "userCar1", nullptr, r.rival);
        addBoxCar(race, "aiCar2", nullptr, r.rival + Ogre::Vector3(0, 0, 10));   // a farther one
        aiCar->message("AddWeapon");
        race.getPhysics()->stepSimulation(17);
        ai->getWeapon()->update(16);
        EXPECT_EQ(r.fires ? 29 : 30, aiCar->getAmmo());
        if (r.fires)
        {
            // At the nearer one: the shot is the newest object, flying at it.
            const std::vector<Object*>& objects = ObjectManager::getSingletonPtr()->getObjects();
            const Ogre::Vector3 flight = race.getPhysics()->getLinearVelocity(objects.back()->getNode());
            EXPECT_GT(flight.normalisedCopy().dotProduct(Ogre::Vector3::UNIT_Z), 0.99f);
        }
    }
}
