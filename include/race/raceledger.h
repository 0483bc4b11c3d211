// RaceLedger: one car's account of one race. What took its hit points and
// when (shots and whose, wall strikes and how fast, car contacts), what it
// dealt to others, the shots it fired, its wrecks and respawns, the pickups
// it collected and the gates it passed, each with the race time.
//
// One place records it: the car's own message() and update() (and the
// computer's reset onto the path for "stuck"), so every figure comes from
// the named events the car really acted on. Readers: the race HUD (death
// recap, race stats) and the headless report. Owned by its Car (a member);
// created with it, so a new race starts a new ledger.
//
// Times are race seconds: the clock advances with every update of the car,
// so an event of a frame's physics step carries the time of the previous
// frame's end (at most one frame early). Places are world positions of the
// chassis. Other cars are named by their object name ("aiCar1"); the ledger
// keeps no pointer to them.
#pragma once

#include <string>
#include <vector>

#include <OgreVector.h>

class Car;

class RaceLedger
{
public:
    enum DamageCause
    {
        DAMAGE_SHOT,        // "TakeDamage_Bullet": a projectile hit the chassis
        DAMAGE_WALL,        // "TakeDamage_Wall" above the wall speed: a strike on the track
        DAMAGE_CONTACT,     // "TakeDamage_Car": another car touched us (costs nothing by the race's rules)
        DAMAGE_OVERTURNED   // slow and upside down: the car is finished off
    };

    enum RespawnCause
    {
        RESPAWN_WRECKED,    // 4 s after the car fell apart
        RESPAWN_UPSIDE_DOWN,// a living car on its roof is put back at once
        RESPAWN_STUCK       // the computer's driver reset its stuck car onto the path
    };

    // One loss of hit points, or one car contact (a contact is a run of
    // contact records with the same car, with gaps below CONTACT_GAP_S).
    struct Damage
    {
        float       time;       // race seconds
        float       endTime;    // contacts: the last record of the touch; otherwise `time`
        DamageCause cause;
        std::string source;     // the shooter's or the other car's name; empty for walls
        float       mph;        // wall strikes: the car's speed on the HUD at the strike
        float       hitPoints;  // hit points this took (0 for a contact by the race's rules)
        int         life;       // respawns before it: which of the car's lives it hurt
    };

    // One of our shots that hit a living car.
    struct Hit
    {
        float       time;
        std::string target;     // the car that was hit
        float       hitPoints;  // what it took from that car
    };

    struct Wreck
    {
        float         time;
        Ogre::Vector3 place;
        DamageCause   cause;    // of the last blow
        std::string   source;   // of the last blow (empty for walls and overturning)
        int           life;
    };

    struct Respawn
    {
        float         time;
        Ogre::Vector3 place;    // where the car was taken from
        RespawnCause  cause;
    };

    struct Pickup
    {
        float         time;
        Ogre::Vector3 place;
        int           ammo;     // projectiles gained
    };

    // A gate passed for the first time since the last respawn.
    struct Gate
    {
        float time;
        int   index;            // 0..7: the gate whose bit is 1 << index
        int   life;
    };

    static constexpr float CONTACT_GAP_S = 0.5f;   // a quieter gap than this ends one contact

    explicit RaceLedger(const Car* owner);   // the car whose account this is; it owns the ledger

    // --- recording (the car and its driver call these) -------------------
    void advance(float seconds);                       // one frame of race time
    // The car behind the next damage event (the shooter of a projectile, the
    // car that touched us); used once by the next record, then forgotten.
    void noteSource(Car* source);
    void clearSource() { pendingSource = nullptr; }
    void recordDamage(DamageCause cause, float hitPoints, float mph);
    void recordShotFired();
    void recordWreck(const Ogre::Vector3& place);
    void recordRespawn(const Ogre::Vector3& place, RespawnCause cause);
    void recordPickup(const Ogre::Vector3& place, int ammo);
    void recordGate(int index);
    void recordLap();                                  // the gate mask became complete: a lap
    void recordFinish();                               // the last lap of the race is done

    // --- reading ---------------------------------------------------------
    float getClock() const { return clock; }
    // The current life's number: respawns that restored the hit points
    // before it (a stuck reset keeps the car's life).
    int   getLife() const { return life; }
    float getFinishTime() const { return finishTime; }  // race seconds; negative before finishing
    // Race seconds at the end of each lap, in order.
    const std::vector<float>& getLapEnds() const { return lapEnds; }
    // Each lap's own time (from the start, then from the previous lap's end).
    std::vector<float> getLapTimes() const;
    // The fastest lap; negative before the first.
    float getBestLap() const;

    const std::vector<Damage>&  getDamage() const { return damage; }
    const std::vector<Hit>&     getHits() const { return hits; }
    const std::vector<float>&   getShotTimes() const { return shotTimes; }
    const std::vector<Wreck>&   getWrecks() const { return wrecks; }
    const std::vector<Respawn>& getRespawns() const { return respawns; }
    const std::vector<Pickup>&  getPickups() const { return pickups; }
    const std::vector<Gate>&    getGates() const { return gates; }

    int   getShotsFired() const { return static_cast<int>(shotTimes.size()); }
    int   getHitCount() const { return static_cast<int>(hits.size()); }
    float getDamageDealt() const;                      // hit points our shots took from others
    float getDamageTaken() const;                      // every cause, the whole race
    float getDamageTaken(DamageCause cause) const;
    int   countDamage(DamageCause cause) const;        // entries of that cause (shots: hits taken)

    static const char* causeName(DamageCause cause);   // "shot", "wall", "contact", "overturned"
    static const char* causeName(RespawnCause cause);  // "wrecked", "upside down", "stuck"

private:
    const Car*           owner;         // the car that owns this ledger
    float                clock;         // race seconds
    float                finishTime;    // negative until the car finishes
    int                  life;          // respawns with full hit points so far
    Car*                 pendingSource; // set just before a damage event; never kept past it
    std::vector<Damage>  damage;
    std::vector<Hit>     hits;
    std::vector<float>   shotTimes;
    std::vector<Wreck>   wrecks;
    std::vector<Respawn> respawns;
    std::vector<Pickup>  pickups;
    std::vector<Gate>    gates;
    std::vector<float>   lapEnds;       // race seconds at the end of each lap
};
