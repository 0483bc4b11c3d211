#include "race/aicarbehavior.h"

#include <algorithm>
#include <cmath>

#include <OgreSceneNode.h>

#include "physics/physics.h"
#include "race/aiweaponbehavior.h"
#include "race/car.h"
#include "race/carcontroller.h"
#include "race/objectmanager.h"
#include "race/pickupobject.h"
#include "race/trackdata.h"
#include "race/tuning.h"

namespace
{
    const float RESET_HEIGHT     = 1.0f;    // a reset car is dropped this high above the road
    const float PLAN_BRAKE       = 10.0f;   // times the light brake: a car over its speed plan brakes hard
}

AICarBehavior::AICarBehavior()
    : car(nullptr), track(nullptr), currentWaypoint(0), nextWaypoint(1),
      futurePosition(Ogre::Vector3::ZERO), steering(Ogre::Vector3::ZERO),
      predictionTime(1.2f), lookAheadFactor(0.6f),
      segmentStart(Ogre::Vector3::ZERO), segment(Ogre::Vector3::ZERO),
      segmentDirection(Ogre::Vector3::ZERO), futureOffset(Ogre::Vector3::ZERO),
      position(Ogre::Vector3::ZERO), target(Ogre::Vector3::ZERO),
      weapon(new AIWeaponBehavior()), stuck(false), stuckTimeMs(0), profile(),
      sinceDecisionMs(0), heldSteer(0.0f), heldThrottle(0.0f), drivingMs(0)
{
}

AICarBehavior::~AICarBehavior()
{
    delete weapon;
}

void AICarBehavior::setCar(Car* newCar)
{
    car = newCar;
    weapon->setOwner(newCar);
}

void AICarBehavior::setTrack(TrackData* newTrack)
{
    track = newTrack;
}

void AICarBehavior::setProfile(const DriverProfile& driver)
{
    profile = driver;
    weapon->setProfile(driver);
    // The first frame decides at once.
    sinceDecisionMs = driver.reactionMs;
}

void AICarBehavior::onShotBy(Car* shooter)
{
    weapon->setTarget(shooter);
}

float AICarBehavior::foldDegrees(float diff)
{
    if (diff > 180.0f)
        diff -= 360.0f;
    else if (diff < -180.0f)
        diff += 360.0f;
    return diff;
}

float AICarBehavior::throttleFor(float diffDegrees, float speed)
{
    // Brake lightly for a sharp turn at speed, ease off for a lesser one.
    const float error = std::fabs(diffDegrees);
    if (error > Tuning::get(Tuning::AI_SHARP_TURN_DEG) && speed > Tuning::get(Tuning::AI_SHARP_TURN_SPEED))
        return Tuning::get(Tuning::AI_BRAKE_THROTTLE);
    if (error > Tuning::get(Tuning::AI_TURN_DEG))
        return Tuning::get(Tuning::AI_TURN_THROTTLE);
    return 1.0f;
}

float AICarBehavior::throttleFor(float diffDegrees, float speed, const DriverProfile& driver)
{
    const float error = std::fabs(diffDegrees);
    float throttle = 1.0f;
    if (error > Tuning::get(Tuning::AI_SHARP_TURN_DEG) + driver.brakeDegrees &&
        speed > Tuning::get(Tuning::AI_SHARP_TURN_SPEED))
        throttle = Tuning::get(Tuning::AI_BRAKE_THROTTLE);
    else if (error > Tuning::get(Tuning::AI_TURN_DEG) + driver.easeDegrees)
        throttle = Tuning::get(Tuning::AI_TURN_THROTTLE) + driver.turnThrottle;
    // A slower speed plan scales the drive, never the brake.
    return throttle > 0.0f ? throttle * driver.throttleScale : throttle;
}

bool AICarBehavior::countStuck(float speed, unsigned long elapsedMs)
{
    if (stuck)
    {
        if (speed < STUCK_SPEED)
            stuckTimeMs -= static_cast<int>(elapsedMs);
        else
        {
            stuck = false;
            stuckTimeMs = 0;
        }
    }
    if (!stuck && speed < STUCK_SPEED)
    {
        stuck = true;
        stuckTimeMs = STUCK_MS;
    }
    return stuckTimeMs < 0;
}

void AICarBehavior::update(unsigned long elapsedMs)
{
    if (car && track && car->getChassisNode() && track->getWaypointCount() >= 2)
    {
        followPath();
        drive(elapsedMs);
        drivingMs += elapsedMs;
    }
    weapon->update(elapsedMs);
}

void AICarBehavior::followPath()
{
    Ogre::SceneNode* chassis = car->getChassisNode();
    car->velocity = Physics::getSingletonPtr()->getLinearVelocity(chassis);
    predictionTime = Tuning::get(Tuning::AI_PREDICTION);
    lookAheadFactor = Tuning::get(Tuning::AI_LOOK_AHEAD) * profile.lookAheadScale;
    position = chassis->getPosition();
    futurePosition = car->velocity * predictionTime + position;

    segmentStart = track->getWaypoint(currentWaypoint);
    segment = track->getWaypoint(nextWaypoint) - segmentStart;
    // A waypoint repeated in the track file makes a segment of no length,
    // which the passing test below never passes: step over it, one per
    // frame, so a path of equal points cannot loop.
    if (segment.squaredLength() == 0.0f)
    {
        track->advance(currentWaypoint);
        track->advance(nextWaypoint);
    }
    segmentDirection = segment.normalisedCopy();

    futureOffset = futurePosition - segmentStart;
    const float p = futureOffset.dotProduct(segmentDirection);
    const float pSq = p * p;
    const float distSq = futureOffset.squaredLength() - pSq;

    if (distSq > track->getWidthSq())
    {
        // About to leave the path: aim at a point further along it.
        float t = (position - segmentStart).dotProduct(segmentDirection);
        if (t < 0.0f)
            t = 0.0f;
        target = track->pointAlong(currentWaypoint, car->getMaxVelocity() * Tuning::get(Tuning::TOP_SPEED_SCALE) * lookAheadFactor + t);
    }
    else
        target = track->getWaypoint(nextWaypoint);
    // A driver of its own line keeps to one side of the path.
    if (profile.lineOffset != 0.0f)
        target += segmentDirection.crossProduct(Ogre::Vector3::UNIT_Y).normalisedCopy() * profile.lineOffset;
    // Low on ammunition, over the box on the way, then back to the line.
    if (const PickupObject* box = boxOnTheWay())
        target = box->getNode()->_getDerivedPosition();

    steering = target - position - car->velocity;

    if (pSq > segment.squaredLength() && p > 0.01f)
    {
        track->advance(currentWaypoint);
        track->advance(nextWaypoint);
    }
}

void AICarBehavior::drive(unsigned long elapsedMs)
{
    Ogre::SceneNode* chassis = car->getChassisNode();
    CarController* controller = CarController::getSingletonPtr();

    steering.normalise();
    float desired = steering.angleBetween(Ogre::Vector3::UNIT_Z).valueDegrees();
    if (steering.x < 0.0f)
        desired = -desired;
    const Ogre::Vector3 forward = (chassis->convertLocalToWorldPosition(Ogre::Vector3::UNIT_Z) -
                                   chassis->_getDerivedPosition()).normalisedCopy();
    const float yaw = chassis->getOrientation().getYaw(true).valueDegrees();
    const float diff = foldDegrees(desired - yaw);

    if (profile == DriverProfile())
    {
        float throttle = throttleFor(diff, car->speed);
        if (throttle > 0.0f && overPlan())
            throttle = Tuning::get(Tuning::AI_BRAKE_THROTTLE) * PLAN_BRAKE;
        controller->steer(car, diff * STEER_PER_DEG);
        controller->drive(car, car->getPower() * throttle);
    }
    else
    {
        // A driver slow to react keeps its last decision for a while.
        sinceDecisionMs += elapsedMs;
        if (sinceDecisionMs >= profile.reactionMs)
        {
            sinceDecisionMs = 0;
            heldThrottle = throttleFor(diff, car->speed, profile);
            if (heldThrottle > 0.0f && overPlan())
                heldThrottle = Tuning::get(Tuning::AI_BRAKE_THROTTLE) * PLAN_BRAKE;
            heldSteer = diff * STEER_PER_DEG;
        }
        float steer = heldSteer, throttle = heldThrottle;
        if (profile.racecraft)
            keepClear(steer, throttle);
        controller->steer(car, steer);
        controller->drive(car, car->getPower() * throttle);
        if (profile.boostOnStraights)
            boostOnStraights(diff);
    }
    controller->pushDown(car, PUSH_DOWN);
    car->speed = std::fabs(car->velocity.dotProduct(forward));

    if (countStuck(car->speed, elapsedMs))
        resetOntoPath();
}

void AICarBehavior::boostOnStraights(float diffDegrees)
{
    const float BOOST_HEADING_DEG = 4.0f;      // the car points down the road within this
    const float STRAIGHT_COS = 0.985f;         // the road ahead bends less than about 10 degrees
    const int   STRAIGHT_SEGMENTS = 3;         // ... over this many segments ahead
    bool straight = std::fabs(diffDegrees) < BOOST_HEADING_DEG && car->isAlive();
    int from = nextWaypoint;
    for (int i = 0; straight && i < STRAIGHT_SEGMENTS; ++i)
    {
        int to = from;
        track->advance(to);
        const Ogre::Vector3 ahead = track->getWaypoint(to) - track->getWaypoint(from);
        straight = ahead.squaredLength() == 0.0f ||
                   ahead.normalisedCopy().dotProduct(segmentDirection) > STRAIGHT_COS;
        from = to;
    }
    if (straight != car->isBoosting())
        car->toggleBoost();
}

bool AICarBehavior::overPlan() const
{
    // The driver's own plan, and the circuit's where it has one: whichever
    // asks for the lower speed.
    const float circuitGrip = track->getCornerGrip();
    return (profile.cornerGrip > 0.0f && car->speed > plannedSpeed(profile.cornerGrip, profile.planBrake)) ||
           (circuitGrip > 0.0f && car->speed > plannedSpeed(circuitGrip, profile.planBrake));
}

float AICarBehavior::plannedSpeed(float grip, float braking) const
{
    // Each waypoint ahead allows the speed its bend (the circle through it
    // and its neighbours) takes with the planned pull, plus what braking
    // sheds on the way there.
    // Bends further than this are not yet looked at (units): enough for
    // braking from 35 units/s.
    const float PLAN_AHEAD = std::max(120.0f, 35.0f * 35.0f / (2.0f * braking));
    auto flat = [](Ogre::Vector3 v) { v.y = 0.0f; return v; };
    float allowed = 1e9f;
    float distance = flat(track->getWaypoint(nextWaypoint) - position).length();
    int previous = currentWaypoint, at = nextWaypoint;
    while (distance < PLAN_AHEAD)
    {
        int next = at;
        track->advance(next);
        const Ogre::Vector3 a = flat(track->getWaypoint(previous)), b = flat(track->getWaypoint(at)),
                            c = flat(track->getWaypoint(next));
        const float ab = a.distance(b), bc = b.distance(c), ca = c.distance(a);
        if (ab * bc * ca > 1e-4f)
        {
            const Ogre::Vector3 u = b - a, v = c - b;
            const float curvature = 2.0f * std::fabs(u.x * v.z - u.z * v.x) / (ab * bc * ca);
            if (curvature > 1e-5f)
                allowed = std::min(allowed, std::sqrt(grip / curvature + 2.0f * braking * distance));
        }
        if (bc < 1e-3f && at == currentWaypoint)
            break;
        distance += bc;
        previous = at;
        at = next;
        if (at == currentWaypoint)
            break;
    }
    return allowed;
}

const PickupObject* AICarBehavior::boxOnTheWay() const
{
    if (!profile.racecraft || !car || !car->isAlive() || car->getAmmo() >= LOW_AMMO)
        return nullptr;
    // The driver's line: from the car towards the point it steers at, in
    // the ground plane.
    Ogre::Vector3 line = target - position;
    line.y = 0.0f;
    if (line.squaredLength() < 1e-6f)
        return nullptr;
    line.normalise();
    const PickupObject* nearest = nullptr;
    float nearestAhead = BOX_REACH;
    for (Object* object : ObjectManager::getSingletonPtr()->getObjects())
    {
        const PickupObject* box = dynamic_cast<const PickupObject*>(object);
        if (!box || !box->isAvailable() || !box->getNode())
            continue;
        Ogre::Vector3 toBox = box->getNode()->_getDerivedPosition() - position;
        toBox.y = 0.0f;
        const float ahead = toBox.dotProduct(line);
        const float asideSq = toBox.squaredLength() - ahead * ahead;
        if (ahead > 0.0f && ahead < nearestAhead && asideSq < BOX_ASIDE * BOX_ASIDE)
        {
            nearest = box;
            nearestAhead = ahead;
        }
    }
    return nearest;
}

void AICarBehavior::keepClear(float& steer, float& throttle) const
{
    Ogre::SceneNode* chassis = car->getChassisNode();
    const Ogre::Vector3 forward = chassis->_getDerivedOrientation() * Ogre::Vector3::UNIT_Z;
    // Positive steering turns towards the car's left.
    const Ogre::Vector3 left = Ogre::Vector3::UNIT_Y.crossProduct(forward);
    const bool starting = drivingMs < START_MS;
    const float gap = starting ? START_GAP : GAP;
    const float ownSpeed = car->velocity.dotProduct(forward);
    for (Object* object : ObjectManager::getSingletonPtr()->getObjects())
    {
        Car* other = dynamic_cast<Car*>(object);
        if (!other || other == car || !other->isAlive() || !other->getChassisNode())
            continue;
        const Ogre::Vector3 toOther = other->getChassisNode()->_getDerivedPosition() - position;
        const float ahead = toOther.dotProduct(forward);
        const float aside = toOther.dotProduct(left);
        if (ahead > 0.0f && ahead < gap && std::fabs(aside) < CAR_LANE)
        {
            // Closing on it: off the throttle, and on the brake when near.
            const float otherSpeed = Physics::getSingletonPtr()->getLinearVelocity(other->getChassisNode()).dotProduct(forward);
            if (ownSpeed > otherSpeed)
                throttle = std::min(throttle, ahead < gap * 0.5f ? Tuning::get(Tuning::AI_BRAKE_THROTTLE) : 0.0f);
        }
        if (starting && std::fabs(ahead) < ALONGSIDE && std::fabs(aside) < ALONGSIDE &&
            (aside > 0.0f) == (steer > 0.0f))
            steer = 0.0f;
    }
}

void AICarBehavior::resetOntoPath()
{
    car->getLedger().recordRespawn(car->getWorldPosition(), RaceLedger::RESPAWN_STUCK);
    Ogre::Vector3 p = track->getWaypoint(currentWaypoint);
    p.y += RESET_HEIGHT;   // above the road at that waypoint, however high it runs
    CarController* controller = CarController::getSingletonPtr();
    car->noteRespawn(Car::RESPAWN_STUCK);
    controller->remove(car);

    // Upright, facing from the reset point towards the next waypoint.
    Ogre::Vector3 ahead = track->getWaypoint(nextWaypoint) - p;
    ahead.y = 0.0f;
    Ogre::Quaternion facing = Ogre::Quaternion::IDENTITY;
    if (ahead.squaredLength() > 1e-6f)
        facing = Ogre::Vector3::UNIT_Z.getRotationTo(ahead.normalisedCopy(), Ogre::Vector3::UNIT_Y);
    car->getChassisNode()->setOrientation(facing);

    controller->add(car, p);
    stuck = false;
    stuckTimeMs = 0;
}
