#include "drivingkit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <OgreSceneNode.h>

#include "physics/physics.h"
#include "race/aicarbehavior.h"
#include "race/car.h"
#include "race/carcontroller.h"
#include "race/carroster.h"
#include "race/circuitcatalog.h"
#include "race/trackdata.h"
#include "race/usercarbehavior.h"
#include "racescreen/drivingkeys.h"

namespace drivingkit
{
const char* const PLAYER_CARS[3] = { CarRoster::player(0).sceneFile, CarRoster::player(1).sceneFile,
                                     CarRoster::player(2).sceneFile };
const char* const ALL_CARS[4] = { CarRoster::player(0).sceneFile, CarRoster::player(1).sceneFile,
                                  CarRoster::player(2).sceneFile, CarRoster::computer().sceneFile };
const char* const COMPUTER_CAR = CarRoster::computer().sceneFile;

void press(RaceWorld& world, OIS::KeyCode key)
{
    DriveInput input = world.getUserInput();
    input.keys |= DrivingKeys::bitOf(key);
    world.setUserInput(input);
}

void release(RaceWorld& world, OIS::KeyCode key)
{
    DriveInput input = world.getUserInput();
    input.keys &= static_cast<unsigned char>(~DrivingKeys::bitOf(key));
    world.setUserInput(input);
}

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

namespace
{
    // Keeps a car in its lane down a straight with A and D taps, ten
    // decisions a second: towards a point 7 units plus 0.45 s of travel down
    // the road, heading errors under 3 degrees let be. The straight-line
    // runs use it; their figures must not move when KeyDriver is retuned.
    class LaneKeeper
    {
    public:
        LaneKeeper(RaceWorld& raceWorld, Car* driven)
            : world(raceWorld), car(driven), track(raceWorld.getTrack()) {}
        ~LaneKeeper()
        {
            release(world, OIS::KC_A);
            release(world, OIS::KC_D);
        }

        void frame(float seconds)
        {
            sinceDecision += seconds;
            if (sinceDecision + 1e-4f < KeyDriver::DECISION_S)
                return;
            sinceDecision = 0.0f;
            auto flat = [](Ogre::Vector3 v) { v.y = 0.0f; return v; };
            const Ogre::Vector3 position = flat(car->getChassisNode()->_getDerivedPosition());
            const int count = track->getWaypointCount();
            for (int step = 0; step < 6; ++step)
            {
                const int next = (waypoint + 1) % count;
                if (flat(track->getWaypoint(next)).squaredDistance(position) >=
                    flat(track->getWaypoint(waypoint)).squaredDistance(position))
                    break;
                waypoint = next;
            }
            const Ogre::Vector3 velocity = flat(car->velocity);
            const float speed = velocity.length();
            const Ogre::Vector3 forward = forwardOf(car);
            const Ogre::Vector3 aim = flat(track->pointAlong(waypoint, 7.0f + 0.45f * speed)) - position;
            float error = degreesFrom(forward, aim);
            if (speed > 1.0f)
                error -= 0.5f * degreesFrom(forward, velocity);   // steered by where it goes
            steer(OIS::KC_A, error > 3.0f, left);
            steer(OIS::KC_D, error < -3.0f, right);
        }

    private:
        static float degreesFrom(const Ogre::Vector3& from, const Ogre::Vector3& to)
        {
            // Positive towards the car's +X side (its left).
            return Ogre::Radian(std::atan2(from.z * to.x - from.x * to.z, from.x * to.x + from.z * to.z))
                .valueDegrees();
        }
        void steer(OIS::KeyCode key, bool down, bool& held)
        {
            if (down != held)
                down ? press(world, key) : release(world, key);
            held = down;
        }

        RaceWorld& world;
        Car*       car;
        TrackData* track;
        int        waypoint = 0;                          // nearest waypoint, followed forwards
        float      sinceDecision = KeyDriver::DECISION_S; // seconds since the last decision
        bool       left = false, right = false;           // A, D held
    };
}

float reachTopSpeed(RaceWorld& world, Car* car, float maxSeconds)
{
    press(world, OIS::KC_W);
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

float endOfStraightSpeed(const char* sceneFile, float* seconds)
{
    RaceWorld world{headless::sceneManager()};
    world.addTrack3();
    Car* car = world.addCar("userCar1", new UserCarBehavior(), sceneFile, Ogre::Vector3(0, 2, 0));
    world.run(1.0f);
    // A player keeps the car straight with small taps; W stays held.
    press(world, OIS::KC_W);
    LaneKeeper keeper(world, car);
    const float dt = RaceWorld::FRAME_MS / 1000.0f;
    float t = 0.0f;
    while (t < 40.0f && car->getChassisNode()->_getDerivedPosition().x > -200.0f)
    {
        keeper.frame(dt);
        world.step();
        t += dt;
    }
    release(world, OIS::KC_W);
    if (seconds)
        *seconds = t;
    return car->speed;
}

float zeroToSixty(RaceWorld& world, Car* car, float maxSeconds)
{
    press(world, OIS::KC_W);
    const float dt = RaceWorld::FRAME_MS / 1000.0f;
    for (float t = dt; t < maxSeconds; t += dt)
    {
        world.step();
        if (car->speed * Car::MPH_PER_UNIT >= 60.0f)
            return t;
    }
    return -1.0f;
}

float uTurn(RaceWorld& world, Car* car, float speed, float maxSeconds)
{
    launch(world, car, speed);
    press(world, OIS::KC_A);
    const float dt = RaceWorld::FRAME_MS / 1000.0f;
    Ogre::Vector3 last = forwardOf(car);
    float turned = 0.0f;   // radians, summed frame by frame
    for (float t = dt; t < maxSeconds; t += dt)
    {
        world.step();
        const Ogre::Vector3 now = forwardOf(car);
        turned += std::atan2(last.z * now.x - last.x * now.z, last.x * now.x + last.z * now.z);
        last = now;
        if (std::fabs(turned) >= Ogre::Math::PI)
        {
            release(world, OIS::KC_A);
            return t;
        }
    }
    release(world, OIS::KC_A);
    return -1.0f;
}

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
        const float radius = wheel->_getDerivedPosition().y - car->getSuperNode()->_getDerivedPosition().y;
        physics->setAngularVelocity(wheel, axle, speed / std::max(0.2f, radius));
    }
}

// The circuit called `name` added to `world`; false when the catalogue has none.
static bool addCircuit(RaceWorld& world, const std::string& name)
{
    const CircuitDescription* circuit = CircuitCatalog::game().find(name);
    if (!circuit)
        return false;
    world.addCircuit(*circuit);
    return true;
}

float computerLapTime(const char* sceneFile, float maxSeconds, int* respawns, const std::string& circuit,
                      RaceSetup::Difficulty level)
{
    RaceWorld world{headless::sceneManager()};
    if (!addCircuit(world, circuit))
        return -1.0f;
    AICarBehavior* driver = new AICarBehavior();
    driver->setProfile(DriverProfile::forLevel(level, false));
    Car* car = world.addCar("aiCar1", driver, sceneFile, Ogre::Vector3(0, 2, 0));
    const float lap = lapTime(world, car, maxSeconds, [](float) {});
    if (respawns)
        *respawns = car->getRespawnCount();
    return lap;
}

float keysOnlyLapTime(const char* sceneFile, float maxSeconds, int* respawns, const std::string& circuit)
{
    RaceWorld world{headless::sceneManager()};
    if (!addCircuit(world, circuit))
        return -1.0f;
    Car* car = world.addCar("userCar1", new UserCarBehavior(), sceneFile, Ogre::Vector3(0, 2, 0));
    float lap;
    {
        KeyDriver driver(world, car);
        lap = lapTime(world, car, maxSeconds, [&](float s) { driver.frame(s); });
    }
    if (respawns)
        *respawns = car->getRespawnCount();
    return lap;
}

// ----------------------------------------------------------------------------
// KeyDriver
//
// How it drives, as a careful player does with keys:
// - it finds itself on the road: the stretch of the waypoint path it is on,
//   how far along, how far off the middle;
// - speed: it knows each bend of the path (the circle through a waypoint
//   and its neighbours) and the speed it takes it at, and how far ahead to
//   start slowing for it; W while under what the road allows, nothing a
//   little over it, S when over it by more;
// - steering: it aims at a point down the road, further at speed, and asks
//   for the turn that reaches it (pure pursuit, along where the car goes);
//   it weighs in the turn the car is already making, so it lets go before
//   it overshoots, and taps A or D in proportion (a bend that asks for a
//   third of the lock gets a tap every third decision); small wishes are
//   let be, since a tap at speed sets the car swaying;
// - when the car turns quicker than full lock could make it, the tail is
//   out: it steers against the turn;
// - against a wall it backs off on S, wheels the other way.
//
// The figures were found by trying the driver on the three cars; they are
// fixed, so that the test tells when the cars, the steering or the physics
// change, not when the driver does.

namespace
{
    // What the player's cars take sideways with full lock held, measured on
    // open ground (W held to keep the speed, D held): about 7 units/s^2 up
    // to 22 units/s, then 0.35 less for each unit/s more, as the lock shrinks
    // (5.6 at 26, 4.2 at 30). Quicker turns than full lock gives are slides.
    const float SIDE_GRIP        = 7.0f;     // units/s^2
    const float GRIP_FADE_FROM   = 22.0f;    // units/s
    const float GRIP_FADE        = 0.35f;    // units/s^2 less per unit/s above that
    // Speed. The driver plans each bend on a share of the grip, leaves room
    // for the car's reluctance to slow from top speed, and never plans
    // slower than a crawl.
    const float CORNER_SHARE     = 0.420f;   // of the grip it plans a bend on
    const float BRAKE_ACCEL      = 5.929f;   // what it counts on S taking off, units/s^2
    const float BRAKE_LEAD_S     = 0.5f;     // it brakes this much earlier than that says
    const float TOP_SPEED        = 35.771f;  // speed it allows on a straight, units/s
    const float MIN_CORNER_SPEED = 8.0f;     // never plans slower than this, units/s
    const float COAST_MARGIN     = 0.530f;   // over the allowed speed by this much: off W
    const float BRAKE_MARGIN     = 1.454f;   // and by this much: S
    // Steering.
    const float AIM_NEAR         = 6.628f;   // distance of the aim point standing, units
    const float AIM_PER_SPEED    = 0.747f;   // and further per unit/s
    const float PULL_PER_UNIT    = 0.008f;   // turn asked per unit off the middle, rad/s per unit
    const float TURN_FEEDBACK    = 0.380f;   // weight of the turn still missing (or overdone)
    const float FEEDBACK_FLOOR   = 0.029f;   // that is weighed against full lock's turn, or this, rad/s
    const float WISH_DEADBAND    = 0.408f;   // a smaller wish (share of full lock) is let be
    const float STEER_THRESHOLD  = 0.323f;   // stored wish that makes a tap
    const float SLIDE_FACTOR     = 3.0f;     // turning this many times quicker than full lock:
    const float SLIDE_MIN        = 0.4f;     // (and quicker than this, rad/s) the tail is out
    // Getting away from a wall.
    const float STUCK_SPEED      = 1.5f;     // slower than this with W held...
    const float STUCK_S          = 1.0f;     // ...this long, seconds: it backs off the wall
    const float BACK_OFF_S       = 1.2f;     // for this long, on S
    const float LOST_DISTANCE    = 30.0f;    // this far from its waypoint it looks for the nearest again

    float sideGrip(float speed)
    {
        return SIDE_GRIP - GRIP_FADE * std::max(0.0f, speed - GRIP_FADE_FROM);
    }

    // The speed at which a bend of curvature k takes the planned share of the grip.
    float cornerSpeed(float k)
    {
        if (k < 1e-5f)
            return TOP_SPEED;
        const float g = CORNER_SHARE * SIDE_GRIP, fade = CORNER_SHARE * GRIP_FADE;
        float v = std::sqrt(g / k);
        if (v > GRIP_FADE_FROM)   // k v^2 + fade v - (g + fade * from) = 0
            v = (-fade + std::sqrt(fade * fade + 4.0f * k * (g + fade * GRIP_FADE_FROM))) / (2.0f * k);
        return std::min(TOP_SPEED, std::max(MIN_CORNER_SPEED, v));
    }

    float planar(const Ogre::Vector3& a, const Ogre::Vector3& b) { return a.x * b.z - a.z * b.x; }

    // Curvature (1 / radius) of the circle through three points, in the ground plane.
    float curvature(Ogre::Vector3 a, Ogre::Vector3 b, Ogre::Vector3 c)
    {
        a.y = b.y = c.y = 0.0f;
        const float ab = a.distance(b), bc = b.distance(c), ca = c.distance(a);
        if (ab * bc * ca < 1e-4f)
            return 0.0f;
        return 2.0f * std::fabs(planar(b - a, c - b)) / (ab * bc * ca);
    }

    float signedAngle(const Ogre::Vector3& from, const Ogre::Vector3& to)
    {
        // Positive towards the car's +X side (its left, where A turns it).
        return std::atan2(from.z * to.x - from.x * to.z, from.x * to.x + from.z * to.z);
    }
}

KeyDriver::KeyDriver(RaceWorld& raceWorld, Car* driven)
    : world(raceWorld), car(driven), track(raceWorld.getTrack()), waypoint(0), sinceDecision(DECISION_S), lastHeading(0.0f),
      hasHeading(false), wheelBase(2.6f), slowFor(0.0f), backingOff(0.0f), steerStore(0.0f)
{
    std::memset(held, 0, sizeof(held));
    planSpeeds();
    const float front = car->getWheelOffset(0).z, rear = car->getWheelOffset(2).z;
    if (std::fabs(front - rear) > 0.5f)
        wheelBase = std::fabs(front - rear);
}

KeyDriver::~KeyDriver()
{
    for (int k = 0; k < 256; ++k)
        if (held[k])
            release(world, static_cast<OIS::KeyCode>(k));
}

void KeyDriver::set(OIS::KeyCode key, bool down)
{
    if (held[key] == down)
        return;
    held[key] = down;
    if (down)
        press(world, key);
    else
        release(world, key);
}

void KeyDriver::frame(float seconds)
{
    sinceDecision += seconds;
    if (sinceDecision + 1e-4f < DECISION_S)
        return;
    const float elapsed = sinceDecision;
    sinceDecision = 0.0f;
    ++decisions;
    decide(elapsed);
}

void KeyDriver::planSpeeds()
{
    // Each waypoint's bend (the circle through it and its two neighbours)
    // gives the speed to take it at; then, walking the closed path
    // backwards twice, each waypoint also allows no more than braking down
    // to the next one's.
    const int count = track->getWaypointCount();
    cornerAt.assign(count, TOP_SPEED);
    for (int i = 0; i < count; ++i)
        cornerAt[i] = cornerSpeed(curvature(track->getWaypoint((i + count - 1) % count), track->getWaypoint(i),
                                            track->getWaypoint((i + 1) % count)));
    planAt = cornerAt;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = count - 1; i >= 0; --i)
        {
            const int next = (i + 1) % count;
            const float gap = track->getWaypoint(i).distance(track->getWaypoint(next));
            planAt[i] = std::min(planAt[i], std::sqrt(planAt[next] * planAt[next] + 2.0f * BRAKE_ACCEL * gap));
        }
}

void KeyDriver::decide(float elapsed)
{
    const int count = track->getWaypointCount();
    auto flat = [](Ogre::Vector3 v) { v.y = 0.0f; return v; };
    const Ogre::Vector3 position = flat(car->getChassisNode()->_getDerivedPosition());

    // Where on the road: the nearest waypoint, followed forwards; looked
    // for afresh when the car is put back somewhere else.
    if (flat(track->getWaypoint(waypoint)).distance(position) > LOST_DISTANCE)
        for (int i = 0; i < count; ++i)
            if (flat(track->getWaypoint(i)).squaredDistance(position) <
                flat(track->getWaypoint(waypoint)).squaredDistance(position))
                waypoint = i;
    for (int step = 0; step < 6; ++step)
    {
        const int next = (waypoint + 1) % count;
        if (flat(track->getWaypoint(next)).squaredDistance(position) <
            flat(track->getWaypoint(waypoint)).squaredDistance(position))
            waypoint = next;
        else
            break;
    }
    // Measured from the waypoint behind, so the stretch it is on is always ahead of it.
    const int behind = (waypoint + count - 1) % count;
    const Ogre::Vector3 a = flat(track->getWaypoint(behind));
    const Ogre::Vector3 b = flat(track->getWaypoint(waypoint));
    const Ogre::Vector3 c = flat(track->getWaypoint((waypoint + 1) % count));
    float along, offset;   // path distance from `behind`; offset left of the middle
    {
        const Ogre::Vector3 ab = b - a, bc = c - b;
        const float tB = (position - b).dotProduct(bc.normalisedCopy());
        if (tB >= 0.0f)
        {
            along = ab.length() + tB;
            offset = planar(position - b, bc.normalisedCopy());
        }
        else
        {
            along = std::max(0.0f, (position - a).dotProduct(ab.normalisedCopy()));
            offset = planar(position - a, ab.normalisedCopy());
        }
    }

    Ogre::Vector3 velocity = car->velocity;
    velocity.y = 0.0f;
    const float speed = velocity.length();
    Ogre::Vector3 forward = car->getChassisNode()->_getDerivedOrientation() * Ogre::Vector3::UNIT_Z;
    forward.y = 0.0f;
    forward.normalise();

    // The turn it is making: heading now against its last decision.
    const float heading = std::atan2(forward.x, forward.z);
    float turnRate = 0.0f;
    if (hasHeading && elapsed > 0.0f)
    {
        float change = heading - lastHeading;
        if (change > Ogre::Math::PI)
            change -= Ogre::Math::TWO_PI;
        else if (change < -Ogre::Math::PI)
            change += Ogre::Math::TWO_PI;
        turnRate = change / elapsed;
    }
    lastHeading = heading;
    hasHeading = true;

    // Steering: the turn rate that reaches the aim point (pure pursuit,
    // along where the car goes when it slides), plus a pull back towards the
    // middle.
    const float lookAhead = AIM_NEAR + AIM_PER_SPEED * speed;
    const Ogre::Vector3 aim = flat(track->pointAlong(behind, along + lookAhead)) - position;
    const Ogre::Vector3 travel = speed > 2.0f ? velocity / speed : forward;
    const float alpha = signedAngle(travel, aim);
    const float wantedRate = std::max(speed, 2.0f) * 2.0f * std::sin(alpha) / aim.length()
                             - PULL_PER_UNIT * offset * std::min(1.0f, speed / 10.0f);
    // The turn full lock gives: the wheels' own at low speed, what the
    // grip holds above it.
    const float lock = UserCarBehavior::steeringLimit(car->speed, car->getSteering()) * Ogre::Math::PI;
    const float v = std::max(speed, 2.0f);
    const float fullRate = std::min(v * std::tan(lock) / wheelBase, sideGrip(v) / v);
    // Its share of full lock, and the turn still missing (or overdone,
    // when the tail steps out) weighed in: a bend that asks for a third of
    // the lock gets it in pulses, as the car's turning dies away.
    const float wish = wantedRate / fullRate +
                       TURN_FEEDBACK * (wantedRate - turnRate) / std::max(fullRate, FEEDBACK_FLOOR);

    // Against a wall, W does nothing: it backs off on S, wheels the other way.
    if (backingOff > 0.0f)
    {
        backingOff -= elapsed;
        set(OIS::KC_W, false);
        set(OIS::KC_S, true);
        set(OIS::KC_A, wish < 0.0f);
        set(OIS::KC_D, wish > 0.0f);
        return;
    }
    slowFor = held[OIS::KC_W] && speed < STUCK_SPEED ? slowFor + elapsed : 0.0f;
    if (slowFor > STUCK_S)
    {
        slowFor = 0.0f;
        backingOff = BACK_OFF_S;
    }

    // Taps in proportion: the wish adds up, and each tenth of a second
    // with a whole one stored is a tenth with the key down.
    const float given = std::fabs(wish) < WISH_DEADBAND ? 0.0f : std::max(-1.0f, std::min(1.0f, wish));
    steerStore = std::max(-1.0f, std::min(1.0f, steerStore + given));
    int key = steerStore > STEER_THRESHOLD ? 1 : (steerStore < -STEER_THRESHOLD ? -1 : 0);
    steerStore -= key;
    // Turning faster than full lock can turn it: the tail is out. Steer
    // against the turn until it is caught.
    if (std::fabs(turnRate) > std::max(SLIDE_MIN, SLIDE_FACTOR * fullRate) &&
        std::fabs(turnRate) > std::fabs(wantedRate))
    {
        key = turnRate > 0.0f ? -1 : 1;
        steerStore = 0.0f;
    }
    set(OIS::KC_A, key > 0);
    set(OIS::KC_D, key < 0);

    // Speed.
    // The bend it is in, and braking down to the waypoint ahead.
    const int passed = along < (b - a).length() ? behind : waypoint;
    const int ahead = (passed + 1) % count;
    const float toAhead = std::max(0.0f, flat(track->getWaypoint(ahead)).distance(position) - BRAKE_LEAD_S * speed);
    const float allowed = std::min(cornerAt[passed],
                                   std::sqrt(planAt[ahead] * planAt[ahead] + 2.0f * BRAKE_ACCEL * toAhead));
    set(OIS::KC_W, speed < allowed - COAST_MARGIN);
    set(OIS::KC_S, speed > allowed + BRAKE_MARGIN);
}
}
