// AIWeaponBehavior: the computer car's gun. Fires at whoever shot its car
// last, when the target is within 0.7 radians of the car's forward axis.
// An aggressive driver's gun also attacks: with no such target ahead it
// fires at the nearest living rival within the cone and its range, never
// when the track stands between them. The driver's profile sets the aim
// (a fixed lead, or where a moving target meets the shot) and the spread.
// Owned by AICarBehavior.
#pragma once

#include <OgreVector.h>

#include "race/driverprofile.h"

class Car;

class AIWeaponBehavior
{
public:
    static constexpr float CONE_RADIANS = 0.7f;   // fires only at targets inside this cone
    static constexpr float LEAD_SECONDS = 0.25f;  // the fixed lead: aim where the target will be then

    AIWeaponBehavior() : owner(nullptr), target(nullptr) {}

    void update(unsigned long elapsedMs);
    void setOwner(Car* car) { owner = car; }
    void setTarget(Car* car) { target = car; }
    Car* getTarget() const { return target; }
    void setProfile(const DriverProfile& driver) { profile = driver; }
    const DriverProfile& getProfile() const { return profile; }

    // Where a shot leaving `muzzle` at `shotSpeed` must go to meet a target
    // now at `targetPosition` moving at `targetVelocity` (world frame, not
    // normalised). Without a meeting point (a target that outruns the
    // shot), straight at where the target is.
    static Ogre::Vector3 interceptAim(const Ogre::Vector3& muzzle, const Ogre::Vector3& targetPosition,
                                      const Ogre::Vector3& targetVelocity, float shotSpeed);
    // The aim of a driver of `leadAim`: with lead, interceptAim from the
    // muzzle; without, the fixed lead from the chassis, level with the road
    // (y -1), as the game's own driver aims.
    static Ogre::Vector3 aimAt(bool leadAim, const Ogre::Vector3& chassis, const Ogre::Vector3& muzzle,
                               const Ogre::Vector3& targetPosition, const Ogre::Vector3& targetVelocity,
                               float shotSpeed);

private:
    // The game's own rule, as it always was: at `target` alone.
    void fireBack();
    // The profile's rule: at `target` when it is ahead, else (aggressive) at
    // the nearest rival ahead. True when a shot left.
    bool fireAsProfiled();
    // True when a shot at `victim` left.
    bool fireAt(Car* victim, bool checkRange);

    Car*          owner;     // the car that fires; not owned
    Car*          target;    // the car to fire at, null until our car is shot; not owned
    DriverProfile profile;   // aim, spread, aggression
};
