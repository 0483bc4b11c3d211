#include "race/carcontroller.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <OgreSceneNode.h>

#include "physics/collisiongroups.h"
#include "physics/physics.h"
#include "race/car.h"
#include "race/tuning.h"

namespace
{
    // Masses and damping of the rig.
    const float WHEEL_MASS_FRACTION = 0.1f;

    const float CHASSIS_LINEAR_DAMPING  = 0.1f;
    const float CHASSIS_ANGULAR_DAMPING = 0.3f;
    const float WHEEL_FRICTION    = 0.91f;
    const float WHEEL_RESTITUTION = 0.0f;
    const float WHEEL_DAMPING     = 0.01f;

    const float PI = 3.1415927f;
    const float UPSIDE_DOWN_LIMIT = -0.01f;   // up axis . world up below this: upside down

    // Generic 6-dof axes of the hinge joint.
    const int SPIN_AXIS  = 3;   // about the wheel's axle
    const int STEER_AXIS = 5;   // about the joint's first (steering) axis

    enum Wheel { FRONT_LEFT = 0, FRONT_RIGHT = 1, REAR_LEFT = 2, REAR_RIGHT = 3 };

    // A node's local axis as a world direction, the way the node reports it.
    Ogre::Vector3 localAxis(Ogre::SceneNode* node, const Ogre::Vector3& axis)
    {
        return node->convertLocalToWorldPosition(axis) - node->_getDerivedPosition();
    }

    // The wheel's hinge joint. Bullet's hinge2 joint is a generic 6-dof
    // joint of the spring kind, so that is the type whose limits we set.
    btGeneric6DofSpring2Constraint* jointOf(Physics* physics, Ogre::SceneNode* wheel)
    {
        if (!wheel)
            return nullptr;
        btTypedConstraint* joint = physics->findConstraint(wheel);
        if (!joint || joint->getConstraintType() != D6_SPRING_2_CONSTRAINT_TYPE)
            return nullptr;
        return static_cast<btGeneric6DofSpring2Constraint*>(joint);
    }
}

CarController::~CarController()
{
    while (!cars.empty())
        remove(cars.front());
    while (!wreckedCars.empty())
        remove(wreckedCars.front());
}

void CarController::add(Car* car, Ogre::Vector3 position)
{
    if (contains(cars, car) || contains(wreckedCars, car))
        return;
    Ogre::SceneNode* chassis = car->getChassisNode();
    if (!chassis)
        return;   // a car without a chassis cannot have a rig
    chassis->setPosition(position);
    for (int i = 0; i < Car::WHEEL_COUNT; ++i)
    {
        Ogre::SceneNode* wheel = car->getWheelNode(i);
        if (!wheel)
            continue;
        wheel->setPosition(chassis->convertLocalToWorldPosition(car->getWheelOffset(i)));
        wheel->setOrientation(chassis->getOrientation());
    }
    buildRig(car);
    cars.push_back(car);
}

void CarController::buildRig(Car* car)
{
    Physics* physics = Physics::getSingletonPtr();
    Ogre::SceneNode* chassis = car->getChassisNode();
    physics->addDynamicBody(chassis, car->getMass(), Physics::SHAPE_CONVEX, CollisionGroups::kChassis.group,
                            CollisionGroups::kChassis.mask, true);
    const Ogre::Vector3 down = localAxis(chassis, Ogre::Vector3::NEGATIVE_UNIT_Y);
    physics->setDamping(chassis, CHASSIS_LINEAR_DAMPING, CHASSIS_ANGULAR_DAMPING);
    for (int i = 0; i < Car::WHEEL_COUNT; ++i)
    {
        Ogre::SceneNode* wheel = car->getWheelNode(i);
        if (!wheel)
            continue;
        physics->addDynamicBody(wheel, car->getMass() * WHEEL_MASS_FRACTION, Physics::SHAPE_SPHERE,
                                CollisionGroups::kWheel.group, CollisionGroups::kWheel.mask, true);
        const Ogre::Vector3 axle = localAxis(wheel, Ogre::Vector3::UNIT_X);
        physics->addHinge2Constraint(chassis, wheel, wheel->getPosition(), down, axle,
                                     Ogre::Vector3(1.0f, 1.0f, 1.0f));
        physics->setFriction(wheel, WHEEL_FRICTION);
        physics->setRestitution(wheel, WHEEL_RESTITUTION);
        physics->setDamping(wheel, WHEEL_DAMPING, WHEEL_DAMPING);
    }
}

void CarController::tearDown(Car* car)
{
    Physics* physics = Physics::getSingletonPtr();
    Ogre::SceneNode* nodes[] = { car->getChassisNode(), car->getWheelNode(0), car->getWheelNode(1),
                                 car->getWheelNode(2), car->getWheelNode(3) };
    for (Ogre::SceneNode* n : nodes)
        if (n)
            physics->removeConstraintsOf(n);
    for (Ogre::SceneNode* n : nodes)
        if (n)
            physics->removeBody(n);
}

void CarController::remove(Car* car)
{
    bool inCars = contains(cars, car);
    bool inWrecked = !inCars && contains(wreckedCars, car);
    if (!inCars && !inWrecked)
        return;
    tearDown(car);
    if (inCars)
        cars.pop_front();
    else
        wreckedCars.pop_front();
}

void CarController::wreck(Car* car)
{
    if (!contains(cars, car))
        return;
    Physics* physics = Physics::getSingletonPtr();
    if (car->getChassisNode())
        physics->removeConstraintsOf(car->getChassisNode());
    for (int i = 0; i < Car::WHEEL_COUNT; ++i)
        if (car->getWheelNode(i))
            physics->removeConstraintsOf(car->getWheelNode(i));
    wreckedCars.push_back(car);
    cars.pop_front();
}

void CarController::drive(Car* car, float torque)
{
    if (!contains(cars, car))
        return;
    const float k = (car->isBoosting() ? Tuning::get(Tuning::BOOST_FACTOR) : 1.0f) *
                    Tuning::get(Tuning::DRIVE_POWER_SCALE);
    Physics* physics = Physics::getSingletonPtr();
    for (int i : { FRONT_LEFT, FRONT_RIGHT })
        if (car->getWheelNode(i))
            physics->applyLocalTorque(car->getWheelNode(i), Ogre::Vector3::UNIT_X, torque * k);
}

void CarController::steer(Car* car, float fraction)
{
    setSteeringAngle(car, Ogre::Radian(fraction * PI));
}

void CarController::setSteeringAngle(Car* car, Ogre::Radian angle)
{
    if (!contains(cars, car))
        return;
    Physics* physics = Physics::getSingletonPtr();
    for (int i : { FRONT_LEFT, FRONT_RIGHT })
        if (btGeneric6DofSpring2Constraint* joint = jointOf(physics, car->getWheelNode(i)))
            joint->setLimit(STEER_AXIS, angle.valueRadians(), angle.valueRadians());
}

void CarController::setRearSpin(Car* car, float lower, float upper)
{
    if (!contains(cars, car))
        return;
    Physics* physics = Physics::getSingletonPtr();
    for (int i : { REAR_LEFT, REAR_RIGHT })
        if (btGeneric6DofSpring2Constraint* joint = jointOf(physics, car->getWheelNode(i)))
            joint->setLimit(SPIN_AXIS, lower, upper);
}

void CarController::handbrakeOn(Car* car)
{
    setRearSpin(car, 0.0f, 0.0f);
}

void CarController::handbrakeOff(Car* car)
{
    // Lower above upper frees the axis.
    setRearSpin(car, 1.0f, 0.0f);
}

void CarController::pushDown(Car* car, float magnitude)
{
    if (!contains(cars, car))
        return;
    Physics::getSingletonPtr()->applyLocalForce(car->getChassisNode(), Ogre::Vector3::NEGATIVE_UNIT_Y,
                                                magnitude);
}

void CarController::updateSpeed(Car* car)
{
    if (!contains(cars, car))
        return;
    Ogre::SceneNode* chassis = car->getChassisNode();
    Ogre::Vector3 forward = localAxis(chassis, Ogre::Vector3::UNIT_Z).normalisedCopy();
    Ogre::Vector3 v = Physics::getSingletonPtr()->getLinearVelocity(chassis);
    car->velocity = v;
    car->speed = std::fabs(v.dotProduct(forward));
}

bool CarController::isUpsideDown(Car* car)
{
    if (!contains(cars, car))
        return false;
    // Normalised, so that a scaled chassis node does not shrink the axis and
    // with it the threshold.
    Ogre::Vector3 up = localAxis(car->getChassisNode(), Ogre::Vector3::UNIT_Y).normalisedCopy();
    return up.dotProduct(Ogre::Vector3::UNIT_Y) < UPSIDE_DOWN_LIMIT;
}
