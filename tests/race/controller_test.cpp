// Car rigs: queues, wreck, steering, drive, hand-brake, upside-down test.
#include <gtest/gtest.h>

#include <deque>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <OgreSceneNode.h>

#include "headlessrace.h"
#include "physics/physics.h"
#include "physics/rigidbody.h"
#include "race/car.h"
#include "race/carcontroller.h"

namespace
{
    const float PI = 3.1415927f;

    // The fixture is a world with a floor, plus the controller fetched as a singleton rather than
    // owned by the fixture.
    struct Rig : public ::testing::Test
    {
        RaceWorld      world{headless::sceneManager()};
        CarController* controller = CarController::getSingletonPtr();

        Rig() { world.addFloor(); }

        // This finds the constraint on the wheel's node and casts it, so it relies on every wheel
        // joint being a btGeneric6DofSpring2Constraint.
        btGeneric6DofSpring2Constraint* joint(Car* car, int wheel)
        {
            return static_cast<btGeneric6DofSpring2Constraint*>(
                world.getPhysics()->findConstraint(car->getWheelNode(wheel)));
        }
        // [lower, upper] of one angular axis (3 spin, 5 steering) of a wheel joint.
        std::pair<float, float> limit(Car* car, int wheel, int axis)
        {
            // Joint axes 3 to 5 are the angular ones, and they map to rotational motors 0 to 2.
            btRotationalLimitMotor2* motor = joint(car, wheel)->getRotationalLimitMotor(axis - 3);
            return { motor->m_loLimit, motor->m_hiLimit };
        }
        // This is the torque summed on the wheel's Bullet body since its forces were last cleared.
        Ogre::Vector3 torqueOn(Car* car, int wheel)
        {
            const btVector3 t = world.getPhysics()->findBody(car->getWheelNode(wheel))
                                    ->getBulletRigidBody()->getTotalTorque();
            return Ogre::Vector3(t.x(), t.y(), t.z());
        }
        Ogre::Vector3 axleOf(Car* car, int wheel)
        {
            Ogre::SceneNode* n = car->getWheelNode(wheel);
            // Converting the local unit X to world space and subtracting the node's world position
            // leaves the axle's direction alone.
            return (n->convertLocalToWorldPosition(Ogre::Vector3::UNIT_X) - n->_getDerivedPosition()).normalisedCopy();
        }
    };
}

// Finding an element rotates it to the front and keeps the rest in their cyclic order (a, b, c
// becomes c, a, b). A miss, or an empty queue, leaves the order untouched.
TEST(Queue, MembershipRotatesToTheFrontOrLeavesTheOrder)
{
    int a = 1, b = 2, c = 3, d = 4;
    std::deque<int*> queue{ &a, &b, &c };
    EXPECT_TRUE(CarController::contains(queue, &c));
    EXPECT_EQ((std::deque<int*>{ &c, &a, &b }), queue);
    EXPECT_FALSE(CarController::contains(queue, &d));
    EXPECT_EQ((std::deque<int*>{ &c, &a, &b }), queue);
    std::deque<int*> empty;
    EXPECT_FALSE(CarController::contains(empty, &a));
}

// Both steering limits of each front wheel are set to fraction × PI, so 0.15 fixes the angle at
// about 0.471 rad. The small fraction 0.008 must not be rounded to zero.
TEST_F(Rig, SteeringFixesBothFrontJointsAtFractionTimesPi)
{
    Car* car = addBoxCar(world, "userCar1", nullptr, Ogre::Vector3(0, 2, 0));
    for (float fraction : { 0.15f, -0.15f, 0.0f, 0.008f })
    {
        controller->steer(car, fraction);
        for (int wheel : { 0, 1 })
        {
            EXPECT_NEAR(fraction * PI, limit(car, wheel, 5).first, 1e-6f);
            EXPECT_NEAR(fraction * PI, limit(car, wheel, 5).second, 1e-6f);
        }
    }
}

// Locking the rear spin sets both limits to zero. Releasing it sets the lower limit above the
// upper one, which Bullet treats as a free axis.
TEST_F(Rig, HandbrakeLocksAndFreesTheRearSpin)
{
    Car* car = addBoxCar(world, "userCar1", nullptr, Ogre::Vector3(0, 2, 0));
    controller->handbrakeOn(car);
    for (int wheel : { 2, 3 })
        EXPECT_EQ(std::make_pair(0.0f, 0.0f), limit(car, wheel, 3));
    controller->handbrakeOff(car);
    for (int wheel : { 2, 3 })
        EXPECT_GT(limit(car, wheel, 3).first, limit(car, wheel, 3).second);
}

TEST_F(Rig, DriveTurnsTheFrontWheelsAboutTheirAxlesAndBoostTriples)
{
    Car* car = addBoxCar(world, "userCar1", nullptr, Ogre::Vector3(0, 2, 0), nullptr, headless::PLANTED_CAR);
    for (bool boost : { false, true })
    {
        if (car->isBoosting() != boost)
            car->toggleBoost();
        world.step(17);   // clears the forces of the previous round
        controller->drive(car, 100.0f);
        const float expected = boost ? 300.0f : 100.0f;
        for (int wheel : { 0, 1 })
        {
            const Ogre::Vector3 torque = torqueOn(car, wheel);
            // The length and the projection onto the axle both equal the expected value, so the
            // torque lies wholly along the axle. With boost it is three times 100.
            EXPECT_NEAR(expected, torque.length(), 1e-2f);
            EXPECT_NEAR(expected, torque.dotProduct(axleOf(car, wheel)), 1e-2f);
        }
        // The rear wheels get no drive torque.
        for (int wheel : { 2, 3 })
            EXPECT_NEAR(0.0f, torqueOn(car, wheel).length(), 1e-4f);
    }
}

// The car is removed, rolled and added back so that it starts upside down.
TEST_F(Rig, WreckedCarsAreNeverUpsideDownAndIgnoreCommands)
{
    Car* car = addBoxCar(world, "aiCar1", nullptr, Ogre::Vector3(0, 2, 0));
    controller->remove(car);
    car->getChassisNode()->roll(Ogre::Degree(180));
    controller->add(car, Ogre::Vector3(0, 2, 0));
    EXPECT_TRUE(controller->isUpsideDown(car));

    // Wrecking removes the wheel joints but keeps the bodies. It also stops the car from counting
    // as upside down.
    controller->wreck(car);
    EXPECT_FALSE(controller->isUpsideDown(car));
    EXPECT_TRUE(controller->isWrecked(car));
    EXPECT_EQ(nullptr, world.getPhysics()->findConstraint(car->getWheelNode(0)));
    EXPECT_NE(nullptr, world.getPhysics()->findBody(car->getWheelNode(0)));   // wheels keep their bodies

    controller->wreck(car);    // a second wreck changes nothing
    controller->add(car, Ogre::Vector3(0, 2, 0));   // nor does adding a wrecked car
    EXPECT_TRUE(controller->isWrecked(car));
    EXPECT_FALSE(controller->isDrivable(car));

    // Removing a wrecked car clears the wreck and drops its chassis body.
    controller->remove(car);
    EXPECT_FALSE(controller->isWrecked(car));
    EXPECT_EQ(nullptr, world.getPhysics()->findBody(car->getChassisNode()));
    controller->remove(car);   // in neither queue: nothing
}

// It is added at (30, 2, 30) but ends near x = 0, z = 0. The bullet damage beforehand shows that
// the respawn restores 100 hit points.
TEST_F(Rig, LivingCarUpsideDownRespawnsUprightAtTheStart)
{
    Car* car = addBoxCar(world, "userCar1", nullptr, Ogre::Vector3(0, 2, 0));
    controller->remove(car);
    car->getChassisNode()->roll(Ogre::Degree(180));
    controller->add(car, Ogre::Vector3(30, 2, 30));
    car->message("TakeDamage_Bullet");

    world.step();   // the car's update sees it upside down

    EXPECT_TRUE(controller->isDrivable(car));
    EXPECT_FALSE(controller->isUpsideDown(car));
    EXPECT_FLOAT_EQ(100.0f, car->getHitPoints());
    Ogre::SceneNode* chassis = car->getChassisNode();
    const Ogre::Vector3 up = chassis->convertLocalToWorldPosition(Ogre::Vector3::UNIT_Y) -
                             chassis->_getDerivedPosition();
    // An up vector with y above 0.99 is within about 8 degrees of vertical.
    EXPECT_GT(up.normalisedCopy().y, 0.99f);
    EXPECT_NEAR(0.0f, chassis->getPosition().x, 0.1f);
    EXPECT_NEAR(0.0f, chassis->getPosition().z, 0.1f);
}
