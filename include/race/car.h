// Car: the world object that races. Holds the car's properties (read from
// "test.car"), hit points and damage rules, checkpoint bookkeeping, the
// death / wreck / respawn cycle and the firing cool-down. How it moves is
// decided by its behaviour (owned); its physics rig belongs to the
// CarController; its scene nodes belong to the scene manager.
#pragma once

#include <string>

#include <OgreVector.h>

#include "race/object.h"
#include "race/raceledger.h"
#include "scene/carparts.h"

class ICarBehavior;
class KeywordReader;
class TrackData;
namespace Ogre { class SceneManager; class SceneNode; }

class Car : public Object, public CarParts
{
public:
    static const int   WHEEL_COUNT = 4;       // front left, front right, rear left, rear right
    static constexpr float MPH_PER_UNIT = 4.0266f;   // HUD miles per hour per world unit per second
    static constexpr float MAX_PROPERTY_MAGNITUDE = 1.0e9f; // beyond what 9 decimal digits write: refused

    // Why a car was put back on the road: the rules of its own update
    // (wrecked and four seconds dead, or lying upside down) or the computer
    // driver's stuck recovery.
    enum RespawnCause { RESPAWN_NONE = 0, RESPAWN_WRECKED, RESPAWN_UPSIDE_DOWN, RESPAWN_STUCK };
    static const char* respawnCauseName(RespawnCause cause);   // "wrecked", "upside down", "stuck", "none"

    explicit Car(std::string name);
    ~Car() override;

    void init(Ogre::SceneManager* sceneManager, TrackData* track, ICarBehavior* behavior);
    void loadProperties(const char* fileName);
    // The car's own properties file, read by init after "test.car": a value
    // it names replaces the shared one. Empty (the default), or a file that
    // is not there, leaves the car as "test.car" makes it.
    void setOwnPropertiesFile(const std::string& fileName) { ownPropertiesFile = fileName; }
    const std::string& getOwnPropertiesFile() const { return ownPropertiesFile; }
    // A car the file leaves without mass, power or top speed cannot be
    // driven: those values become the ones the game ships, with one log line
    // that names the file and what it gave. True when the file's values stand.
    bool keepDrivable(const char* fileName);
    static constexpr float SHIPPED_MAX_VELOCITY = 40.0f;   // test.car as the game ships it
    static constexpr float SHIPPED_MASS         = 100.0f;
    static constexpr float SHIPPED_POWER        = 150.0f;

    void message(std::string name) override;
    void update(unsigned long elapsedMs) override;
    void handleEvent(Publisher* sender, IEventArgs* args) override;

    // The nodes of the car's scene file, as the car loader finds them.
    void setChassisNode(Ogre::SceneNode* chassis) override;
    void setWheelNode(int index, Ogre::SceneNode* wheel) override;
    void setWheelOffset(int index, Ogre::Vector3 offset) override;

    // False without ammunition; true when no cool-down runs or it has run
    // 0.5 s, in which case the cool-down is reset.
    bool canFire();
    void markFired(bool fired);
    // Logs one "[Car] ... respawned" line with the cause and the place the
    // car was taken from, and counts it. Called just before the rig is
    // rebuilt, while the chassis is still where it came to grief.
    void noteRespawn(RespawnCause cause);
    int              getRespawnCount() const { return respawnCount; }
    RespawnCause     getLastRespawnCause() const { return lastRespawnCause; }

    bool isBoosting() const { return boost; }
    void toggleBoost() { boost = !boost; }

    float            getHitPoints() const { return hitPoints; }
    float            getMaxHitPoints() const { return maxHitPoints; }
    int              getAmmo() const { return ammo; }
    bool             isFinished() const { return finished; }
    // Laps this race asks for (1 to RaceSetup::MAX_LAPS): a lap is every
    // gate passed since the last lap; the gate mask starts anew for the next
    // one. The last lap finishes the car and keeps its full mask.
    void             setLapCount(int laps);
    int              getLapCount() const { return lapCount; }
    int              getLapsDone() const { return lapsDone; }
    bool             isAlive() const { return alive; }
    int              getCheckpointMask() const { return checkpointMask; }
    ICarBehavior*    getBehavior() const { return behavior; }
    Ogre::SceneNode* getChassisNode() const { return chassisNode; }
    Ogre::SceneNode* getSuperNode() const { return superNode; }
    Ogre::SceneNode* getWheelNode(int index) const;
    Ogre::Vector3    getWheelOffset(int index) const;
    float            getMass() const { return mass; }
    float            getPower() const { return power; }
    float            getMaxVelocity() const { return maxVelocity; }
    float            getMaxAccel() const { return maxAccel; }
    float            getDrag() const { return drag; }
    float            getSteering() const { return steering; }
    float            getTopSpeed() const { return topSpeed; }
    static constexpr float SHARED_DRAG = 0.1f;   // the chassis's linear damping unless a file names one
    TrackData*       getTrack() const { return track; }
    // This race's account of the car: damage by cause, hits, shots, wrecks,
    // respawns, pickups, gates (see RaceLedger).
    RaceLedger&       getLedger() { return ledger; }
    const RaceLedger& getLedger() const { return ledger; }
    // World position of the chassis (zero without one): where things happen.
    Ogre::Vector3    getWorldPosition() const;

    Ogre::Vector3    velocity;                  // last linear velocity of the chassis body (units/s)
    float            speed;                     // |velocity . chassis forward| (units/s)

private:
    // How the chassis stands after a respawn at the start: upright, facing
    // down the track.
    Ogre::Quaternion respawnOrientation() const;
    // Reads one numeric property value into `field`; refused values keep it.
    void readNumber(KeywordReader& reader, const std::string& key, int maxChars, float& field);

    Ogre::SceneNode* superNode;                 // "<name>_SUPERNODE", at waypoint 0; parent of the car's scene
    TrackData*       track;                     // race waypoint data; not owned
    Ogre::SceneNode* chassisNode;               // the chassis, also Object::node
    Ogre::SceneNode* wheelNodes[WHEEL_COUNT];   // front left, front right, rear left, rear right
    Ogre::Vector3    wheelOffsets[WHEEL_COUNT]; // wheel position minus chassis position, chassis frame
    float            maxVelocity;               // "maxvelocity": the computer's look-ahead is derived from it
    float            maxAccel;                  // "maxaccel": stored only
    float            mass;                      // "mass": chassis body mass; each wheel weighs a tenth
    float            power;                     // "power": drive torque magnitude
    float            drag;                      // "drag": the chassis's linear damping (air and rolling drag)
    float            steering;                  // "steering": the player's full lock standing, fraction of pi
                                                //   (UserCarBehavior::STEER_FRACTION unless a file names one)
    float            topSpeed;                  // "topspeed": units/s the drive fades out towards (its
                                                //   last quarter); 0, unless a file names one: no limit
    std::string      ownPropertiesFile;         // read after "test.car"; empty for none
    float            hitPoints;                 // current hit points
    float            maxHitPoints;              // full hit points
    int              checkpointMask;            // gates passed since the last respawn, one bit each
    bool             finished;                  // the last lap was done; never cleared in a race
    int              lapCount;                  // laps to finish
    int              lapsDone;                  // laps done (gate mask complete) this race
    float            deadTime;                  // seconds spent dead
    float            wallTime;                  // seconds spent in the wall-damage cool-down
    float            fireTime;                  // seconds since the last shot while `fired`
    bool             fired;                     // the 0.5 s firing cool-down runs
    int              ammo;                      // projectiles left
    bool             wallCooldown;              // wall damage suppressed while set
    ICarBehavior*    behavior;                  // owned; deleted by the destructor
    bool             alive;                     // false between death and respawn
    bool             boost;                     // drive torque is tripled while set
    RaceLedger       ledger;                    // this race's account; recorded by message() and update()
    int              respawnCount;              // respawns this race, every cause
    RespawnCause     lastRespawnCause;          // cause of the latest respawn; RESPAWN_NONE before the first

};
