/*
 * A race car: its tuning read from property files, plus hit points, ammunition, checkpoints, laps
 * and respawning, with each change written to its RaceLedger. init loads the shared file and then
 * the car's own, and keepDrivable replaces unusable values before the car is placed at waypoint 0.
 * Events arrive through message, from contacts in handleEvent or from bullets and pickups, and a
 * car whose hit points reach zero is wrecked through CarController. update advances the timers and
 * the behavior, and puts a wrecked or overturned car back into the rig, facing down the track.
 */
#include "race/car.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <OgreLogManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>

#include "core/log.h"
#include "core/names.h"
#include "physics/physics.h"
#include "race/carcontroller.h"
#include "race/events.h"
#include "race/icarbehavior.h"
#include "race/keywordreader.h"
#include "race/objectmanager.h"
#include "race/trackdata.h"
#include "race/tuning.h"
#include "race/usercarbehavior.h"

namespace
{
    // Shared property file, read for every car before the car's own file, whose values override
    // it.
    const char* const PROPERTIES_FILE = "test.car";

    const float WALL_DAMAGE_MPH   = 20.0f;    // wall hits hurt above this HUD speed
    const float WALL_COOLDOWN_S   = 1.0f;
    const float RESPAWN_AFTER_S   = 4.0f;     // seconds dead before the respawn
    const int   AMMO_PER_PICKUP   = 30;
    const float UPSIDE_DOWN_SPEED = 10.0f;    // slower and upside down: the car is finished off
    const float OVERTURNED_HIT_POINTS = -100.0f;
}

// hitPoints starts at maxHitPoints (100) and lapCount at 1. The chassis node is set later through
// setChassisNode.
Car::Car(std::string carName)
    : velocity(Ogre::Vector3::ZERO), speed(0.0f),
      superNode(nullptr), track(nullptr), chassisNode(nullptr),
      maxVelocity(0.0f), maxAccel(0.0f), mass(0.0f), power(0.0f), drag(SHARED_DRAG), steering(UserCarBehavior::STEER_FRACTION),
      topSpeed(0.0f),
      hitPoints(100.0f), maxHitPoints(100.0f), checkpointMask(0), finished(false), lapCount(1), lapsDone(0),
      deadTime(0.0f), wallTime(0.0f), fireTime(0.0f), fired(false), ammo(0),
      wallCooldown(false), behavior(nullptr), alive(true), boost(false),
      ledger(this),
      respawnCount(0), lastRespawnCause(RESPAWN_NONE)
{
    name = carName;
    for (int i = 0; i < WHEEL_COUNT; ++i)
    {
        wheelNodes[i] = nullptr;
        wheelOffsets[i] = Ogre::Vector3::ZERO;
    }
    subscribeToContacts(Physics::getSingletonPtr());
}

Car::~Car()
{
    // The car owns the behavior handed to init.
    delete behavior;
}

void Car::init(Ogre::SceneManager* sceneManager, TrackData* trackData, ICarBehavior* carBehavior)
{
    superNode = sceneManager->getRootSceneNode()->createChildSceneNode(name + "_SUPERNODE");
    track = trackData;
    loadProperties(PROPERTIES_FILE);
    std::string readFrom = PROPERTIES_FILE;
    // The car's own file is read only when it is named and can be opened. Its keys override those
    // of the shared file, and keys it lacks keep the shared values.
    if (!ownPropertiesFile.empty() && std::ifstream(ownPropertiesFile).good())
    {
        loadProperties(ownPropertiesFile.c_str());
        readFrom += " and " + ownPropertiesFile;
    }
    // Checked once after both files, so a bad shared value that the car's own file fixes is never
    // reported.
    keepDrivable(readFrom.c_str());
    // The super node starts at waypoint 0, the spot respawnOrientation assumes.
    if (track && track->getWaypointCount() > 0)
        superNode->setPosition(track->getWaypoint(0));
    else
        Log::line("Car", name + ": the track has no waypoints; the car starts at the origin");
    if (carBehavior)
    {
        carBehavior->setCar(this);
        carBehavior->setTrack(track);
    }
    behavior = carBehavior;
}

void Car::loadProperties(const char* fileName)
{
    KeywordReader reader(fileName);
    while (reader.more())
    {
        std::string key = reader.keyword();
        // An empty keyword ends the reading; unknown keywords are skipped.
        if (key.empty())
            break;
        // Each key is read with its own character limit: 24 for the mesh name, 7 or 9 for numbers.
        if (key == "mesh")
            meshName = reader.value(24);
        else if (key == "maxvelocity")
            readNumber(reader, key, 7, maxVelocity);
        else if (key == "maxaccel")
            readNumber(reader, key, 7, maxAccel);
        else if (key == "mass")
            readNumber(reader, key, 9, mass);
        else if (key == "power")
            readNumber(reader, key, 9, power);
        else if (key == "drag")
            readNumber(reader, key, 9, drag);
        else if (key == "steering")
            readNumber(reader, key, 9, steering);
        else if (key == "topspeed")
            readNumber(reader, key, 9, topSpeed);
    }
}

bool Car::keepDrivable(const char* fileName)
{
    // The entries bind the car's fields by reference, so assigning v.field through a const Value
    // still changes the car.
    struct Value { const char* key; float& field; float shipped; };
    const Value values[] = {
        { "mass",        mass,        SHIPPED_MASS },
        { "power",       power,       SHIPPED_POWER },
        { "maxvelocity", maxVelocity, SHIPPED_MAX_VELOCITY },
    };
    std::string unusable;
    for (const Value& v : values)
    {
        // Example: a file giving mass 0 adds "mass 0" to unusable and sets mass to SHIPPED_MASS,
        // while power 50 passes untouched.
        if (v.field > 0.0f)
            continue;
        unusable += std::string(unusable.empty() ? "" : ", ") + v.key + " " + Ogre::StringConverter::toString(v.field);
        v.field = v.shipped;
    }
    // A car's own drag and lock: damping is a share lost per second (below
    // 1), the lock at most half a turn.
    const Value shares[] = {
        { "drag",     drag,     SHARED_DRAG },
        { "steering", steering, UserCarBehavior::STEER_FRACTION },
    };
    for (const Value& v : shares)
    {
        // Both bounds are exclusive: drag 0 or 0.5 is logged and replaced by SHARED_DRAG, while
        // 0.2 is kept.
        if (v.field > 0.0f && v.field < 0.5f)
            continue;
        if (Ogre::LogManager::getSingletonPtr())
            Log::line("Car", name + ": " + fileName + " gives " + v.key + " " +
                             Ogre::StringConverter::toString(v.field) + ", not between 0 and 0.5; racing with " +
                             Ogre::StringConverter::toString(v.shipped));
        v.field = v.shipped;
    }
    // Returns true when mass, power and maxvelocity were all positive; replacing drag or steering
    // does not change the result.
    if (unusable.empty())
        return true;
    // Without an engine log (the file readers' fuzzing) nothing is said.
    if (Ogre::LogManager::getSingletonPtr())
        Log::line("Car", name + ": " + fileName + " leaves the car undrivable (" + unusable +
                         "); racing with the shipped values: mass " +
                         Ogre::StringConverter::toString(SHIPPED_MASS) + ", power " +
                         Ogre::StringConverter::toString(SHIPPED_POWER) + ", maxvelocity " +
                         Ogre::StringConverter::toString(SHIPPED_MAX_VELOCITY));
    return false;
}

void Car::readNumber(KeywordReader& reader, const std::string& key, int maxChars, float& field)
{
    // Every value the format's decimal digits can write is kept; a value
    // that is not a number, or one that exponent notation pushes beyond a
    // billion (the rig's masses, torques and speeds would overflow the
    // physics world), keeps the field as it was. strtof turns a value beyond a float's range into
    // infinity, where casting atof's double would be undefined.
    const float value = std::strtof(reader.value(maxChars).c_str(), nullptr);
    // Example: "1e40" overflows a float to infinity and is rejected by isfinite, and a finite
    // value above MAX_PROPERTY_MAGNITUDE is rejected too. Either way the field keeps its old
    // value.
    if (!std::isfinite(value) || std::fabs(value) > MAX_PROPERTY_MAGNITUDE)
    {
        if (Ogre::LogManager::getSingletonPtr())
            Log::line("Car", name + ": " + key + " " + Ogre::StringConverter::toString(value) +
                             " is not a usable value; kept " + Ogre::StringConverter::toString(field));
        return;
    }
    field = value;
}

void Car::message(std::string event)
{
    // Every change of hit points, ammunition and gates is written to the
    // ledger here, as the car acts on the event.
    if (!alive)
    {
        // A wrecked car ignores every event. Only the pending source is cleared, so it cannot
        // attach to later damage.
        ledger.clearSource();
        return;
    }
    const float before = hitPoints;

    if (event == Events::ADD_WEAPON)
    {
        ammo += AMMO_PER_PICKUP;
        ledger.recordPickup(getWorldPosition(), AMMO_PER_PICKUP);
    }
    else if (event == Events::WALL_DAMAGE)
    {
        // speed is the forward speed that CarController::updateSpeed stores. MPH_PER_UNIT turns it
        // into the HUD figure compared with WALL_DAMAGE_MPH.
        const float mph = speed * MPH_PER_UNIT;
        if (!wallCooldown && mph > WALL_DAMAGE_MPH)
        {
            hitPoints -= Tuning::get(Tuning::WALL_DAMAGE);
            // Further wall hits do nothing until update ends the cooldown after WALL_COOLDOWN_S.
            wallCooldown = true;
            ledger.recordDamage(RaceLedger::DAMAGE_WALL, before - hitPoints, mph);
        }
    }
    else if (event == Events::BULLET_DAMAGE)
    {
        hitPoints -= Tuning::get(Tuning::SHOT_DAMAGE);
        ledger.recordDamage(RaceLedger::DAMAGE_SHOT, before - hitPoints, 0.0f);
    }
    else if (event == Events::CAR_DAMAGE)
        ledger.recordDamage(RaceLedger::DAMAGE_CONTACT, 0.0f, 0.0f);   // no damage by the race's rules
    else if (event.compare(0, Events::CHECKPOINT_PREFIX_LENGTH, Events::CHECKPOINT_PREFIX) == 0 &&
             event.size() > Events::CHECKPOINT_PREFIX_LENGTH)
    {
        // Only a number right behind "Check" counts ("Check" alone, or text
        // after it, changes nothing).
        const char* digits = event.c_str() + Events::CHECKPOINT_PREFIX_LENGTH;
        char* end = nullptr;
        // The number is OR-ed in as a bit pattern, not used as a shift: "Check5" sets bits 0 and
        // 2.
        long bit = strtol(digits, &end, 10);
        if (end != digits)
        {
            const int previous = checkpointMask;
            checkpointMask |= static_cast<int>(bit);
            // Only newly set bits are recorded. Example: mask 1 followed by "Check5" gives mask 5
            // and passed 4, so only gate 2 is recorded.
            const unsigned passed = static_cast<unsigned>(checkpointMask & ~previous);
            for (int index = 0; index < 32; ++index)
                if (passed & (1u << index))
                    ledger.recordGate(index);
            // A lap counts when the mask equals the bits of all gates. A finished car keeps its
            // full mask and counts no more laps.
            if (track && track->getGateCount() > 0 && checkpointMask == track->allGatesMask() && !finished)
            {
                ++lapsDone;
                ledger.recordLap();
                if (lapsDone >= lapCount)
                {
                    ledger.recordFinish();
                    finished = true;
                }
                else
                    checkpointMask = 0;   // the next lap passes every gate again
            }
        }
    }
    // The source is cleared after every event, whether anything was recorded or not.
    ledger.clearSource();

    // Any event reaching a live car with hit points at or below zero wrecks it, including hit
    // points lowered by update's overturn rule.
    if (hitPoints <= 0.0f)
    {
        alive = false;
        ammo = 0;
        ledger.recordWreck(getWorldPosition());
        // CarController::wreck frees the car's joints and moves it to the wrecked list.
        CarController::getSingletonPtr()->wreck(this);
    }
}

void Car::setLapCount(int laps)
{
    // Example: setLapCount(0) or a negative count races one lap.
    lapCount = std::max(1, laps);
}

void Car::handleEvent(Publisher* sender, IEventArgs* args)
{
    Ogre::SceneNode* other = otherNode(sender, args);
    if (!other)
        return;
    Object* object = ObjectManager::getSingletonPtr()->find(other);
    if (!object)
    {
        // A node that belongs to no registered object counts as a wall only when it is the track
        // node.
        if (other->getName() == Names::TRACK_NODE)
            message(Events::WALL_DAMAGE);
    }
    else
    {
        // This car is noted as the source on the other car's ledger before the event; the other
        // car's message clears it again.
        if (Car* otherCar = dynamic_cast<Car*>(object))
            otherCar->ledger.noteSource(this);
        object->message(Events::CAR_DAMAGE);
    }
}

void Car::update(unsigned long elapsedMs)
{
    const float s = elapsedMs / 1000.0f;
    ledger.advance(s);
    if (behavior)
        behavior->update(elapsedMs);
    if (!alive)
        deadTime += s;
    if (wallCooldown)
        wallTime += s;

    CarController* controller = CarController::getSingletonPtr();
    // A wreck waits for RESPAWN_AFTER_S (4 s) of deadTime. An overturned car still in the rig is
    // put back at once, whatever its speed.
    const bool wrecked = deadTime >= RESPAWN_AFTER_S;
    if (wrecked || controller->isUpsideDown(this))
    {
        ledger.recordRespawn(getWorldPosition(), deadTime >= RESPAWN_AFTER_S
                                                     ? RaceLedger::RESPAWN_WRECKED
                                                     : RaceLedger::RESPAWN_UPSIDE_DOWN);
        noteRespawn(wrecked ? RESPAWN_WRECKED : RESPAWN_UPSIDE_DOWN);
        alive = true;
        hitPoints = maxHitPoints;
        deadTime = 0.0f;
        wallCooldown = false;
        checkpointMask = 0;
        // The rig is rebuilt. remove tears down the joints and bodies, the chassis is turned, then
        // add sets the chassis position to (0, 1, 0) in its parent's space and builds a new rig.
        controller->remove(this);
        if (chassisNode)
            chassisNode->setOrientation(respawnOrientation());
        controller->add(this, Ogre::Vector3(0.0f, 1.0f, 0.0f));
    }
    // The cooldown ends once wallTime reaches WALL_COOLDOWN_S; wallTime keeps running while the
    // car is dead.
    if (alive && wallTime >= WALL_COOLDOWN_S)
    {
        wallTime = 0.0f;
        wallCooldown = false;
    }
    // fireTime only runs after a shot and while the car is alive; canFire compares it with
    // FIRE_COOLDOWN.
    if (alive && fired)
        fireTime += s;
    // Slow and overturned: hit points drop to OVERTURNED_HIT_POINTS. The ledger records the amount
    // lost only when the car was above that level, e.g. 200 from a full 100.
    if (speed < UPSIDE_DOWN_SPEED && controller->isUpsideDown(this))
    {
        if (alive && hitPoints > OVERTURNED_HIT_POINTS)
            ledger.recordDamage(RaceLedger::DAMAGE_OVERTURNED, hitPoints - OVERTURNED_HIT_POINTS, 0.0f);
        hitPoints = OVERTURNED_HIT_POINTS;
    }
}

Ogre::Quaternion Car::respawnOrientation() const
{
    // The car goes back to the start (its super node stands at waypoint 0),
    // upright and facing down the track: from waypoint 0 towards waypoint 1.
    if (track && track->getWaypointCount() > 1)
    {
        // Example: waypoint 0 at (0, 0, 0) and waypoint 1 at (10, 5, 0) give ahead (10, 0, 0), so
        // the car faces +X. Waypoints that coincide in plan fall through to the upright case.
        Ogre::Vector3 ahead = track->getWaypoint(1) - track->getWaypoint(0);
        ahead.y = 0.0f;
        if (ahead.squaredLength() > 1e-6f)
            return Ogre::Vector3::UNIT_Z.getRotationTo(ahead.normalisedCopy(), Ogre::Vector3::UNIT_Y);
    }
    // Without a track to follow: upright again, local +Y turned by the
    // shortest arc to world up. (A car lying exactly on its roof turns about
    // its forward axis; a look-at would pick its own up axis there and leave
    // it upside down for good.)
    const Ogre::Quaternion orientation = chassisNode->_getDerivedOrientation();
    // The world-frame turn is multiplied on the left, so it acts after the current orientation and
    // the car keeps its heading as far as the shortest arc allows.
    return (orientation * Ogre::Vector3::UNIT_Y)
               .getRotationTo(Ogre::Vector3::UNIT_Y, orientation * Ogre::Vector3::UNIT_Z) * orientation;
}

const char* Car::respawnCauseName(RespawnCause cause)
{
    switch (cause)
    {
    case RESPAWN_WRECKED:     return "wrecked";
    case RESPAWN_UPSIDE_DOWN: return "upside down";
    case RESPAWN_STUCK:       return "stuck";
    default:                  return "none";
    }
}

void Car::noteRespawn(RespawnCause cause)
{
    ++respawnCount;
    lastRespawnCause = cause;
    Ogre::String place = "nowhere (no chassis)";
    if (chassisNode)
    {
        const Ogre::Vector3 p = chassisNode->_getDerivedPosition();
        char text[96];
        // Coordinates print with one decimal, and snprintf cuts the text to fit the 96-byte
        // buffer.
        std::snprintf(text, sizeof(text), "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
        place = text;
        // Waypoints are world positions; the nearest one names the stretch
        // of road.
        int nearest = -1;
        float best = 0.0f;
        for (int i = 0; track && i < track->getWaypointCount(); ++i)
        {
            const float d = track->getWaypoint(i).squaredDistance(p);
            // Ties keep the lower waypoint index. With no track or no waypoints, nearest stays -1
            // and no waypoint is named.
            if (nearest < 0 || d < best)
            {
                nearest = i;
                best = d;
            }
        }
        if (nearest >= 0)
            place += " near waypoint " + Ogre::StringConverter::toString(nearest);
    }
    Log::line("Car", name + " respawned: " + respawnCauseName(cause) + " at " + place);
}

void Car::setChassisNode(Ogre::SceneNode* chassis)
{
    // The chassis also serves as the node of the car's base.
    chassisNode = chassis;
    node = chassis;
}

void Car::setWheelNode(int index, Ogre::SceneNode* wheel)
{
    // The index check only holds in builds where assert is active.
    assert(index >= 0 && index < WHEEL_COUNT);
    wheelNodes[index] = wheel;
    // Bound now only for a car already in the race; ObjectManager::add binds
    // the wheels of a car registered later.
    ObjectManager* registry = ObjectManager::peekSingletonPtr();
    if (registry && registry->contains(this))
        registry->bindNode(wheel, this);
}

void Car::setWheelOffset(int index, Ogre::Vector3 offset)
{
    assert(index >= 0 && index < WHEEL_COUNT);
    wheelOffsets[index] = offset;
}

Ogre::SceneNode* Car::getWheelNode(int index) const
{
    assert(index >= 0 && index < WHEEL_COUNT);
    return wheelNodes[index];
}

Ogre::Vector3 Car::getWheelOffset(int index) const
{
    assert(index >= 0 && index < WHEEL_COUNT);
    return wheelOffsets[index];
}

bool Car::canFire()
{
    // Without ammo the answer is no, whatever the cooldown.
    if (ammo <= 0)
        return false;
    // The first shot passes at once; after that, fireTime must reach FIRE_COOLDOWN. A yes clears
    // fired and fireTime, so the caller's markFired starts the next cooldown.
    if (!fired || fireTime >= Tuning::get(Tuning::FIRE_COOLDOWN))
    {
        fired = false;
        fireTime = 0.0f;
        return true;
    }
    return false;
}

void Car::markFired(bool hasFired)
{
    fired = hasFired;
    // A round is spent whatever hasFired says; only a true value records the shot on the ledger.
    ammo -= 1;
    if (hasFired)
        ledger.recordShotFired();
}

Ogre::Vector3 Car::getWorldPosition() const
{
    // Returns the origin when no chassis is set.
    return chassisNode ? chassisNode->_getDerivedPosition() : Ogre::Vector3::ZERO;
}
