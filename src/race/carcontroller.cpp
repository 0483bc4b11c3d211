#include "race/carcontroller.h"

#include <algorithm>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <OgreSceneNode.h>
#include <btBulletDynamicsCommon.h>

#include "physics/collisiongroups.h"
#include "physics/physics.h"
#include "physics/rigidbody.h"
#include "race/car.h"
#include "race/tuning.h"

namespace
{
    // Masses and damping of the rig.
    const float WHEEL_MASS_FRACTION = 0.1f;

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

    // Traction. A driven wheel whose tyre turns faster than the road passes
    // under it (or slower, braking) has used its grip on the drive and has
    // none left to hold the car's line. So the drive asks no more of a
    // wheel than its tyre carries standing (its load times the grip), and
    // eases off further while the wheel still slips past a small allowance,
    // as the load moves off it; the allowance grows a little with speed, as
    // a tyre's does.
    const float TYRE_GRIP      = 0.85f;   // share of the load a tyre carries before it spins
    const float GRAVITY        = 9.81f;   // the physics world's, units/s^2
    const float SLIP_ALLOWED   = 4.0f;    // units/s of slip the full drive is given at, standing
    const float SLIP_PER_SPEED = 0.1f;    // and this share of the wheel's speed on top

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

    // Radius of a wheel's body, from its shape.
    float radiusOf(RigidBody* body)
    {
        btVector3 low, high;
        body->getBulletRigidBody()->getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
        return 0.5f * (high.x() - low.x());
    }

    // Share (0 to 1) of `torque` a driven wheel can take now: no more than
    // its tyre carries under `load` (newtons, standing), and less while it
    // outruns the road in the torque's direction by more than the allowance.
    float traction(Physics* physics, Ogre::SceneNode* wheel, const Ogre::Vector3& up, float load, float torque)
    {
        RigidBody* body = physics->findBody(wheel);
        if (!body || torque == 0.0f)
            return 1.0f;
        const float radius = radiusOf(body);
        const float carried = std::min(1.0f, TYRE_GRIP * load * radius / std::fabs(torque));
        // The wheel's own forward axis turns with its spin; where it rolls
        // is across its axle in the chassis's ground plane. A turn about +X
        // rolls it towards +Z.
        const Ogre::Vector3 axle = wheel->_getDerivedOrientation() * Ogre::Vector3::UNIT_X;
        const Ogre::Vector3 forward = axle.crossProduct(up).normalisedCopy();
        const float face = physics->getAngularVelocity(wheel).dotProduct(axle) * radius;
        const float road = physics->getLinearVelocity(wheel).dotProduct(forward);
        const float slip = (torque > 0.0f ? 1.0f : -1.0f) * (face - road);
        const float allowed = SLIP_ALLOWED + SLIP_PER_SPEED * std::fabs(road);
        return std::min(carried, Ogre::Math::Clamp(1.5f - 0.5f * slip / allowed, 0.0f, 1.0f));
    }

    // Standing load on each front wheel, newtons: its own weight and its
    // share of the chassis's, by where the axles stand against the centre
    // of mass (the chassis origin).
    float frontWheelLoad(Car* car)
    {
        const float front = car->getWheelOffset(FRONT_LEFT).z;
        const float rear = car->getWheelOffset(REAR_LEFT).z;
        const float share = front > rear ? Ogre::Math::Clamp(-rear / (front - rear), 0.0f, 1.0f) : 0.5f;
        return GRAVITY * car->getMass() * (WHEEL_MASS_FRACTION + 0.5f * share);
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
    physics->addDynamicBody(chassis, car->getMass(), Physics::SHAPE_CONVEX, CollisionGroups::CHASSIS.group,
                            CollisionGroups::CHASSIS.mask, true);
    const Ogre::Vector3 down = localAxis(chassis, Ogre::Vector3::NEGATIVE_UNIT_Y);
    physics->setDamping(chassis, car->getDrag(), CHASSIS_ANGULAR_DAMPING);
    for (int i = 0; i < Car::WHEEL_COUNT; ++i)
    {
        Ogre::SceneNode* wheel = car->getWheelNode(i);
        if (!wheel)
            continue;
        physics->addDynamicBody(wheel, car->getMass() * WHEEL_MASS_FRACTION, Physics::SHAPE_SPHERE,
                                CollisionGroups::WHEEL.group, CollisionGroups::WHEEL.mask, true);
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
    const Ogre::Vector3 up = car->getChassisNode()->_getDerivedOrientation() * Ogre::Vector3::UNIT_Y;
    // Both driven wheels get the same share, the one the wheel with less
    // grip can carry: a drive that favoured one wheel would turn the car.
    float share = 1.0f;
    for (int i : { FRONT_LEFT, FRONT_RIGHT })
        if (Ogre::SceneNode* wheel = car->getWheelNode(i))
            share = std::min(share, traction(physics, wheel, up, frontWheelLoad(car), torque * k));
    // A car with a top speed of its own (its gearing) pulls with less and
    // less over the last quarter of it.
    const float top = car->getTopSpeed();
    if (top > 0.0f && torque > 0.0f)
    {
        const Ogre::Vector3 forward = car->getChassisNode()->_getDerivedOrientation() * Ogre::Vector3::UNIT_Z;
        const float ahead = physics->getLinearVelocity(car->getChassisNode()).dotProduct(forward);
        share *= Ogre::Math::Clamp(4.0f * (top - ahead) / top, 0.0f, 1.0f);
    }
    for (int i : { FRONT_LEFT, FRONT_RIGHT })
        if (Ogre::SceneNode* wheel = car->getWheelNode(i))
            physics->applyLocalTorque(wheel, Ogre::Vector3::UNIT_X, torque * k * share);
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

void CarController::holdWheels(Car* car, bool held)
{
    if (!contains(cars, car))
        return;
    Physics* physics = Physics::getSingletonPtr();
    for (int i : { FRONT_LEFT, FRONT_RIGHT, REAR_LEFT, REAR_RIGHT })
        if (btGeneric6DofSpring2Constraint* joint = jointOf(physics, car->getWheelNode(i)))
            // Lower above upper frees the axis.
            joint->setLimit(SPIN_AXIS, held ? 0.0f : 1.0f, 0.0f);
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
