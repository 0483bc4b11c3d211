// AICarBehavior: the computer's driving. Follows the waypoint path with a
// predictive rule (aim back at the path when the predicted position leaves
// it), picks the throttle from the heading error, resets the car onto the
// path when it is stuck, and runs its weapon. Owns its AIWeaponBehavior.
// Its DriverProfile (the game's own driver unless set) shapes the speed
// plan, the braking, the line, the reaction, boosting and the weapon; a
// driver with racecraft also keeps clear of the cars around it and takes an
// ammunition box on its way when it runs low. On a circuit with a speed
// plan of its own (TrackData::getCornerGrip) every driver also slows in
// time for the bends that plan sees coming.
#pragma once

#include <OgreVector.h>

#include "race/driverprofile.h"
#include "race/icarbehavior.h"

class AIWeaponBehavior;
class PickupObject;

class AICarBehavior : public ICarBehavior
{
public:
    static constexpr float STUCK_SPEED   = 0.7f;   // slower than this counts as stuck (units/s)
    static const int       STUCK_MS      = 3000;   // a stuck car is reset after this long
    static constexpr float STEER_PER_DEG = 0.0004f;// steering fraction per degree of heading error
    static constexpr float PUSH_DOWN     = -30.0f; // force along the chassis's local +Y

    // Racecraft.
    static const int       LOW_AMMO      = 10;     // fewer projectiles than this: take a box on the way
    static constexpr float BOX_REACH     = 35.0f;  // ... that lies no further ahead than this (units)
    static constexpr float BOX_ASIDE     = 5.0f;   // ... and no further from the driver's line
    static const unsigned long START_MS  = 8000;   // the start: the first this many ms of driving
    static constexpr float START_GAP     = 6.0f;   // the gap kept to the car ahead at the start (units)
    static constexpr float GAP           = 5.0f;   // ... and after it
    static constexpr float CAR_LANE      = 2.2f;   // a car this near our line sideways is on it
    static constexpr float ALONGSIDE     = 4.5f;   // a car this near ahead or behind and beside is alongside

    AICarBehavior();
    ~AICarBehavior() override;

    void update(unsigned long elapsedMs) override;
    void setCar(Car* car) override;
    void setTrack(TrackData* track) override;
    void onShotBy(Car* shooter) override;

    // Heading error in degrees folded into (-180, 180].
    static float foldDegrees(float diff);
    // Throttle for a heading error (degrees) at a forward speed.
    static float throttleFor(float diffDegrees, float speed);
    // The same for a driver of `profile`.
    static float throttleFor(float diffDegrees, float speed, const DriverProfile& profile);

    // The driver this behaviour and its weapon are from now on.
    void setProfile(const DriverProfile& driver);
    const DriverProfile& getProfile() const { return profile; }
    // Counts the stuck timer for one frame; true when the car must be reset.
    bool countStuck(float speed, unsigned long elapsedMs);

    AIWeaponBehavior* getWeapon() const { return weapon; }
    int  getCurrentWaypoint() const { return currentWaypoint; }
    int  getNextWaypoint() const { return nextWaypoint; }
    bool isStuck() const { return stuck; }
    int  getStuckTimeMs() const { return stuckTimeMs; }
    const Ogre::Vector3& getTarget() const { return target; }
    const Ogre::Vector3& getFuturePosition() const { return futurePosition; }
    // The live ammunition box this driver turns aside for now: when racecraft
    // drives it, its ammunition is low and a box lies ahead within reach of
    // its line. Null otherwise.
    const PickupObject* boxOnTheWay() const;

private:
    void followPath();
    void drive(unsigned long elapsedMs);
    void resetOntoPath();
    // Boost while the road ahead runs straight and the car points down it.
    void boostOnStraights(float diffDegrees);
    // The speed the bends ahead allow from here, taken with a sideways pull
    // of `grip` after slowing at `braking` (units/s^2) on the way.
    float plannedSpeed(float grip, float braking) const;
    // Whether the car is faster than its driver's speed plan or the
    // circuit's allows here.
    bool overPlan() const;
    // Keeps the gap to a car ahead on our line (less throttle) and, at the
    // start, does not steer towards a car alongside.
    void keepClear(float& steer, float& throttle) const;

    Car*              car;               // the computer's car; not owned
    TrackData*        track;             // waypoint data; not owned
    int               currentWaypoint;   // start of the segment being followed
    int               nextWaypoint;      // end of that segment
    Ogre::Vector3     futurePosition;    // predicted position of the car
    Ogre::Vector3     steering;          // desired steering vector
    float             predictionTime;    // seconds of velocity used for the prediction
    float             lookAheadFactor;   // times maxVelocity: look-ahead distance
    Ogre::Vector3     segmentStart;      // waypoint currentWaypoint
    Ogre::Vector3     segment;           // next waypoint minus segmentStart
    Ogre::Vector3     segmentDirection;  // segment normalised
    Ogre::Vector3     futureOffset;      // futurePosition minus segmentStart
    Ogre::Vector3     position;          // chassis position this frame
    Ogre::Vector3     target;            // the point steered at
    AIWeaponBehavior* weapon;            // owned
    bool              stuck;             // slower than STUCK_SPEED since the timer started
    int               stuckTimeMs;       // milliseconds left before a reset
    DriverProfile     profile;           // how this driver drives and fights
    unsigned long     sinceDecisionMs;   // since the last steering and throttle decision
    float             heldSteer;         // that decision: steering fraction
    float             heldThrottle;      // ... and throttle
    unsigned long     drivingMs;         // since the first frame of driving (GO)
};
