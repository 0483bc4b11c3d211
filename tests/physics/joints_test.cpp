// Wheel joints: the limits the car rig relies on, and removal with the wheel.
#include "physicsfixture.h"

#include <BulletDynamics/ConstraintSolver/btHinge2Constraint.h>

class WheelJointTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // A chassis held in place and one wheel beside it, joined at the
        // wheel's centre: steering axis y, axle x. No gravity, so only the
        // joint and the torques below move the wheel.
        chassis = node("unitbox", Ogre::Vector3(0, 2, 0), Ogre::Vector3(2, 0.5f, 4));
        physics->addStaticBody(chassis, Physics::SHAPE_CONVEX, CHASSIS.group, CHASSIS.mask, true);
        wheel = node("unitbox", Ogre::Vector3(1.5f, 2, 1.5f), Ogre::Vector3(0.6f));
        physics->addDynamicBody(wheel, 1, Physics::SHAPE_SPHERE, WHEEL.group, WHEEL.mask, true);
        physics->setGravity(wheel, Ogre::Vector3::ZERO);
        physics->addHinge2Constraint(chassis, wheel, Ogre::Vector3(1.5f, 2, 1.5f),
                                     Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_X, Ogre::Vector3::ZERO);
        joint = static_cast<btHinge2Constraint*>(physics->findConstraint(wheel));
    }

    // Runs `frames` frames, twisting the wheel about `axis` each frame.
    void twist(const Ogre::Vector3& axis, int frames = 60)
    {
        for (int i = 0; i < frames; ++i)
        {
            physics->applyTorque(wheel, axis, 2);
            physics->stepSimulation(17);
        }
        joint->calculateTransforms();
    }

    Ogre::SceneNode*    chassis = nullptr;
    Ogre::SceneNode*    wheel = nullptr;
    btHinge2Constraint* joint = nullptr;
};

TEST_F(WheelJointTest, StartsStraightWithFreeSpinAndFixedSuspension)
{
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(physics->findConstraint(chassis), joint);
    twist(Ogre::Vector3::UNIT_Y);  // try to steer
    EXPECT_NEAR(joint->getAngle1(), 0, 0.02);
    twist(Ogre::Vector3::UNIT_X);  // spin the axle
    EXPECT_GT(std::abs(physics->getAngularVelocity(wheel).x), 5);
    // Suspension travel fixed at 0.02 along the steering axis.
    EXPECT_NEAR(joint->getRelativePivotPosition(2), 0.02, 0.005);
}

TEST_F(WheelJointTest, EqualLimitsFixAnAxisAndLowerAboveUpperFreesIt)
{
    // Steering: equal limits hold the wheel at that angle.
    joint->setLimit(5, 0.3f, 0.3f);
    twist(Ogre::Vector3::ZERO, 60);
    EXPECT_NEAR(joint->getAngle1(), 0.3, 0.02);

    // Hand-brake: spin locked at 0 ...
    joint->setLimit(3, 0, 0);
    twist(Ogre::Vector3::UNIT_X);
    EXPECT_NEAR(joint->getAngle2(), 0, 0.05);
    EXPECT_LT(std::abs(physics->getAngularVelocity(wheel).x), 0.1);
    // ... and released again.
    joint->setLimit(3, 1, 0);
    twist(Ogre::Vector3::UNIT_X);
    EXPECT_GT(std::abs(physics->getAngularVelocity(wheel).x), 5);
}

TEST_F(WheelJointTest, RemovingTheWheelRemovesItsJointFirst)
{
    EXPECT_EQ(bulletWorld()->getNumConstraints(), 1);
    physics->removeBody(wheel);
    EXPECT_EQ(physics->findBody(wheel), nullptr);
    EXPECT_EQ(physics->findConstraint(wheel), nullptr);
    EXPECT_EQ(physics->findConstraint(chassis), nullptr);
    EXPECT_EQ(bulletWorld()->getNumConstraints(), 0);
    physics->stepSimulation(100);  // nothing left refers to the wheel
}

TEST_F(WheelJointTest, SixDofJointGoesWithEitherBody)
{
    Ogre::SceneNode* trailer = node("unitbox", Ogre::Vector3(0, 2, -4));
    physics->addDynamicBody(trailer, 1, Physics::SHAPE_BOX, WHEEL.group, WHEEL.mask, true);
    physics->addSixDofConstraint(chassis, trailer, Ogre::Vector3(0, 0, -3), Ogre::Vector3(0, 0, 1),
                                 Ogre::Vector3::ZERO, Ogre::Vector3::ZERO,
                                 Ogre::Vector3::ZERO, Ogre::Vector3::ZERO);
    EXPECT_EQ(bulletWorld()->getNumConstraints(), 2);
    EXPECT_EQ(physics->findConstraint(trailer), nullptr);  // only wheel joints are looked up
    physics->stepSimulation(500);
    EXPECT_NEAR(trailer->getPosition().y, 2, 0.05);  // held up by the joint

    physics->removeBody(trailer);
    EXPECT_EQ(bulletWorld()->getNumConstraints(), 1);
    physics->stepSimulation(100);
}
