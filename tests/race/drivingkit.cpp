/*
 * Test helpers that drive cars on a headless RaceWorld by sending key presses and releases to
 * UserCarBehavior's static handlers. They measure a car's top speed, its time to 60 mph, its speed
 * at the end of a straight and a computer car's lap time, while place and launch set a car's pose
 * and velocities directly through CarController and Physics. KeyDriver is a key-pressing
 * autopilot: each time frame has gathered DECISION_S seconds, it moves to the nearest waypoint
 * ahead, steers towards a point down the road and holds W or S according to the bend it sees
 * ahead. It keeps track of which keys it holds, sends only changes, and releases them all when
 * destroyed.
 */
#include "drivingkit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <OgreSceneNode.h>

#include "physics/physics.h"
#include "race/aicarbehavior.h"
#include "race/car.h"
#include "race/carcontroller.h"
#include "race/trackdata.h"
#include "race/usercarbehavior.h"

namespace drivingkit
{
const char* const PLAYER_CARS[3] = { "duneCar_v2.scene", "haloCar_v2.scene", "BrinCar_v2.scene" };
const char* const ALL_CARS[4] = { "duneCar_v2.scene", "haloCar_v2.scene", "BrinCar_v2.scene",
                                  "Base_Car10_reduced2.scene" };
const char* const COMPUTER_CAR = "Base_Car10_reduced2.scene";

void press(OIS::KeyCode key)
{
    UserCarBehavior::handleKeyPressed(OIS::KeyEvent(nullptr, key, 0));
}

void release(OIS::KeyCode key)
{
    UserCarBehavior::handleKeyReleased(OIS::KeyEvent(nullptr, key, 0));
}

// The world-space Y of the chassis's up axis: 1 upright, 0 on its side, -1 upside down.
float upness(Car* car)
{
    return (car->getChassisNode()->_getDerivedOrientation() * Ogre::Vector3::UNIT_Y).y;
}

namespace
{
    Ogre::Vector3 forwardOf(Car* car)
    {
        Ogre::Vector3 f = car->getChassisNode()->_getDerivedOrientation() * Ogre::Vector3::UNIT_Z;
        f.y = 0.0f;
        return f.normalisedCopy();
    }
}

// Holds W and steps until maxSeconds, or until 2 s pass without the speed beating its best by more
// than 0.02; a best set at t = 10 s ends the run near t = 12 s. W is left held for the caller.
// Gains under 0.02 never move the best, so the final speed may be slightly higher, hence the max.
float reachTopSpeed(RaceWorld& world, Car* car, float maxSeconds)
{
    press(OIS::KC_W);
    float best = 0.0f, bestAt = 0.0f;
    const float dt = RaceWorld::FRAME_MS / 1000.0f;
    for (float t = 0.0f; t < maxSeconds && t - bestAt < 2.0f; t += dt)
    {
        world.step();
        if (car->speed > best + 0.02f)
        {
            best = car->speed;
            bestAt = t;
        }
    }
    return std::max(best, car->speed);
}

// Builds its own Track3 world, lets the user car settle for a second, then lets a KeyDriver steer
// with W held until the chassis passes x = -200 or 40 s have gone. *seconds gets the driving time
// without the settling second, and the driver's destructor releases its keys on return.
float endOfStraightSpeed(const char* sceneFile, float* seconds)
{
    RaceWorld world{headless::sceneManager()};
    world.addTrack3();
    Car* car = world.addCar("userCar1", new UserCarBehavior(), sceneFile, Ogre::Vector3(0, 2, 0));
    world.run(1.0f);
    // A player keeps the car straight with small taps; W stays held.
    KeyDriver driver(car, world.getTrack());
    const float dt = RaceWorld::FRAME_MS / 1000.0f;
    float t = 0.0f;
    while (t < 40.0f && car->getChassisNode()->_getDerivedPosition().x > -200.0f)
    {
        driver.frame(dt);
        world.step();
        t += dt;
    }
    if (seconds)
        *seconds = t;
    return car->speed;
}

float zeroToSixty(RaceWorld& world, Car* car, float maxSeconds)
{
    press(OIS::KC_W);
    const float dt = RaceWorld::FRAME_MS / 1000.0f;
    // t starts at one frame because the first check follows the first step; -1 means 60 mph was
    // never reached, and W stays held either way.
    for (float t = dt; t < maxSeconds; t += dt)
    {
        world.step();
        if (car->speed * Car::MPH_PER_UNIT >= 60.0f)
            return t;
    }
    return -1.0f;
}

// The chassis is turned so +Z points along the heading; when the heading is exactly opposite +Z,
// getRotationTo turns about the fallback axis Y.
void place(Car* car, const Ogre::Vector3& position, const Ogre::Vector3& heading)
{
    CarController* controller = CarController::getSingletonPtr();
    controller->remove(car);
    car->getChassisNode()->setOrientation(
        Ogre::Vector3::UNIT_Z.getRotationTo(heading.normalisedCopy(), Ogre::Vector3::UNIT_Y));
    controller->add(car, position);
}

void launch(RaceWorld& world, Car* car, float speed)
{
    Physics* physics = world.getPhysics();
    const Ogre::Vector3 forward = forwardOf(car);
    physics->setLinearVelocity(car->getChassisNode(), forward, speed);
    for (int i = 0; i < Car::WHEEL_COUNT; ++i)
    {
        Ogre::SceneNode* wheel = car->getWheelNode(i);
        physics->setLinearVelocity(wheel, forward, speed);
        // Rolling without slip: spin about the axle at speed / radius.
        const Ogre::Vector3 axle = wheel->_getDerivedOrientation() * Ogre::Vector3::UNIT_X;
        // The radius is the wheel's height above the super node, floored at 0.2 so a wheel level
        // with or below it cannot divide by zero or spin backwards; speed 20 at radius 0.4 gives
        // 50 rad/s.
        const float radius = wheel->_getDerivedPosition().y - car->getSuperNode()->_getDerivedPosition().y;
        physics->setAngularVelocity(wheel, axle, speed / std::max(0.2f, radius));
    }
}

float computerLapTime(const char* sceneFile, float maxSeconds, int* respawns)
{
    RaceWorld world{headless::sceneManager()};
    world.addTrack3();
    Car* car = world.addCar("aiCar1", new AICarBehavior(), sceneFile, Ogre::Vector3(0, 2, 0));
    const float lap = lapTime(world, car, maxSeconds, [](float) {});
    if (respawns)
        *respawns = car->getRespawnCount();
    return lap;
}

// ----------------------------------------------------------------------------
// KeyDriver

namespace
{
    const float LOOK_AHEAD_M       = 7.0f;    // how far down the road the driver looks, standing
    const float LOOK_AHEAD_S       = 0.45f;   // and how much further per unit of speed
    const float BEND_AHEAD_M       = 18.0f;   // where the driver judges the coming bend
    const float BEND_AHEAD_S       = 1.1f;
    const float STEER_DEADBAND_DEG = 3.0f;    // heading errors it lets be
    const float YAW_LEAD_S         = 0.25f;   // how far ahead it anticipates its own turning
    const float CORNER_SPEED_MAX   = 40.0f;   // speed it allows on a straight
    const float CORNER_SPEED_PER_DEG = 0.35f; // less per degree of bend ahead
    const float CORNER_SPEED_MIN   = 9.0f;
    const float BRAKE_MARGIN       = 4.0f;    // over the allowed speed by this much: S

    // Signed angle in degrees, from -180 to 180, from one vector to the other in the ground plane;
    // Y is ignored and a zero vector gives 0.
    float signedAngleDeg(const Ogre::Vector3& from, const Ogre::Vector3& to)
    {
        // Positive towards the car's +X side (its left).
        const float cross = from.z * to.x - from.x * to.z;
        const float dot = from.x * to.x + from.z * to.z;
        return Ogre::Radian(std::atan2(cross, dot)).valueDegrees();
    }
}

KeyDriver::KeyDriver(Car* driven, TrackData* trackData)
    : car(driven), track(trackData), waypoint(0), sinceDecision(DECISION_S)
{
    std::memset(held, 0, sizeof(held));
}

// Releases every key still held, so a finished drive leaves nothing pressed for the next one.
KeyDriver::~KeyDriver()
{
    for (int k = 0; k < 256; ++k)
        if (held[k])
            release(static_cast<OIS::KeyCode>(k));
}

void KeyDriver::set(OIS::KeyCode key, bool down)
{
    if (held[key] == down)
        return;
    held[key] = down;
    if (down)
        press(key);
    else
        release(key);
}

void KeyDriver::frame(float seconds)
{
    sinceDecision += seconds;
    // The 1e-4 margin lets a sum of frame lengths that should reach DECISION_S, but falls short by
    // rounding, still count.
    if (sinceDecision + 1e-4f < DECISION_S)
        return;
    sinceDecision = 0.0f;
    ++decisions;
    decide();
}

void KeyDriver::decide()
{
    const int count = track->getWaypointCount();
    Ogre::Vector3 position = car->getChassisNode()->_getDerivedPosition();
    position.y = 0.0f;
    auto flat = [](Ogre::Vector3 v) { v.y = 0.0f; return v; };

    // Follow the nearest waypoint forwards (a few ahead at most per look).
    for (int step = 0; step < 6; ++step)
    {
        // The waypoint only moves forwards, wrapping from the last to 0, and stops at the first
        // one not nearer than the current, with at most six moves a decision.
        const int next = (waypoint + 1) % count;
        if (flat(track->getWaypoint(next)).squaredDistance(position) <
            flat(track->getWaypoint(waypoint)).squaredDistance(position))
            waypoint = next;
        else
            break;
    }

    Ogre::Vector3 velocity = car->velocity;
    velocity.y = 0.0f;
    const float speed = velocity.length();
    const Ogre::Vector3 forward = forwardOf(car);

    // Steering: towards a point down the road, anticipating the turn the
    // car is already making.
    const Ogre::Vector3 aim = flat(track->pointAlong(waypoint, LOOK_AHEAD_M + LOOK_AHEAD_S * speed)) - position;
    float error = signedAngleDeg(forward, aim);
    if (speed > 1.0f)
    {
        // Travel direction against heading: a sliding car is steered by
        // where it goes, not where it points.
        const float slip = signedAngleDeg(forward, velocity);
        // Half the slip is taken off: aiming 10° left while sliding 6° left of the nose gives an
        // error of 7°.
        error -= 0.5f * slip;
    }
    const bool left = error > STEER_DEADBAND_DEG;
    const bool right = error < -STEER_DEADBAND_DEG;
    set(OIS::KC_A, left);
    set(OIS::KC_D, right);

    // Speed: judged from the bend ahead.
    const Ogre::Vector3 bend = flat(track->pointAlong(waypoint, BEND_AHEAD_M + BEND_AHEAD_S * speed)) - position;
    const float bendDeg = std::fabs(signedAngleDeg(forward, bend));
    // The bend is read at BEND_AHEAD_M + BEND_AHEAD_S × speed; a 20° bend allows 40 − 7 = 33, and
    // a 90° bend would allow 8.5, raised to 9.
    const float allowed = std::max(CORNER_SPEED_MIN, CORNER_SPEED_MAX - CORNER_SPEED_PER_DEG * bendDeg);
    // Between allowed and allowed + 4 the car coasts with neither W nor S held; with 33 allowed,
    // speed 35 coasts and 38 brakes.
    const bool tooFast = speed > allowed;
    set(OIS::KC_W, !tooFast);
    set(OIS::KC_S, speed > allowed + BRAKE_MARGIN);
}
}
