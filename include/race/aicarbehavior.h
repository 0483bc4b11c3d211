// AICarBehavior: the computer's driving. Follows the waypoint path with a
// predictive rule (aim back at the path when the predicted position leaves
// it), picks the throttle from the heading error, resets the car onto the
// path when it is stuck, and runs its weapon. Owns its AIWeaponBehavior.
// Its DriverProfile (the game's own driver unless set) shapes the speed
// plan, the braking, the line, the reaction, boosting and the weapon.
#pragma once

#include <OgreVector.h>

#include "race/driverprofile.h"
#include "race/icarbehavior.h"

class AIWeaponBehavior;

class AICarBehavior : public ICarBehavior
{
public:
    static constexpr float STUCK_SPEED   = 0.7f;   // slower than this counts as stuck (units/s)
    static const int       STUCK_MS      = 3000;   // a stuck car is reset after this long
    static constexpr float STEER_PER_DEG = 0.0004f;// steering fraction per degree of heading error
    static constexpr float PUSH_DOWN     = -30.0f; // force along the chassis's local +Y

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

private:
    void followPath();
    void drive(unsigned long elapsedMs);
    void resetOntoPath();
    // Boost while the road ahead runs straight and the car points down it.
    void boostOnStraights(float diffDegrees);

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
};
