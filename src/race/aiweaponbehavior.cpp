/*
 * Decides on each update whether an AI car fires and what it fires at. A default DriverProfile
 * only lets the car fire back at the car held in target, with a fixed lead. Any other profile goes
 * through fireAsProfiled, which tries target first and, when the profile is aggressive, the
 * nearest living rival in range inside the forward cone, handing the chosen car to fireAt. fireAt
 * aims with aimAt (an intercept solution or a fixed lead), refuses shots outside the cone or whose
 * line meets the stage, then spreads the direction and has ObjectManager spawn the bullet. Every
 * path needs owner->canFire() and at least one round, and ends with markFired, which spends the
 * round.
 */
#include "race/aiweaponbehavior.h"

#include <algorithm>
#include <cmath>

#include <OgreSceneNode.h>

#include "physics/physics.h"
#include "race/car.h"
#include "race/objectmanager.h"
#include "race/racerandom.h"
#include "race/tuning.h"

namespace
{
    // Muzzle offset in chassis-local units, turned into a world point by
    // convertLocalToWorldPosition before each shot.
    const Ogre::Vector3 MUZZLE(0.0f, 1.5f, 1.0f);             // chassis frame
    const Ogre::Radian  SPREAD(0.01f);                        // random deviation, applied twice

    // The chassis's local +Z as a world vector: the world point one unit ahead minus the chassis's
    // world position. Its length follows the node's scale, which angleBetween ignores.
    Ogre::Vector3 forwardOf(Ogre::SceneNode* chassis)
    {
        return chassis->convertLocalToWorldPosition(Ogre::Vector3::UNIT_Z) - chassis->_getDerivedPosition();
    }
}

void AIWeaponBehavior::update(unsigned long)
{
    // A profile equal to a default-constructed one selects the plain fire-back mode.
    if (profile == DriverProfile())
        fireBack();
    else
        fireAsProfiled();
}

void AIWeaponBehavior::fireBack()
{
    if (!target || !owner)
        return;
    // canFire also restarts the cool-down when it says yes.
    if (!owner->canFire() || owner->getAmmo() < 1)
        return;
    Ogre::SceneNode* chassis = owner->getChassisNode();
    Ogre::SceneNode* targetChassis = target->getChassisNode();
    if (!chassis || !targetChassis)
        return;

    const Ogre::Vector3 forward = forwardOf(chassis);
    Ogre::Vector3 aim = targetChassis->getPosition() + target->velocity * LEAD_SECONDS -
                        chassis->getPosition();
    aim.y = -1.0f;
    // A shot is only taken when the aim lies within CONE_RADIANS of the nose.
    if (forward.angleBetween(aim).valueRadians() > CONE_RADIANS)
        return;

    const Ogre::Vector3 muzzle = chassis->convertLocalToWorldPosition(MUZZLE);
    Ogre::Vector3 direction = aim.normalisedCopy();
    // Two successive deviations, each drawn from the race's shared RaceRandom.
    direction = RaceRandom::current().deviate(direction, SPREAD);
    direction = RaceRandom::current().deviate(direction, SPREAD);
    ObjectManager::fireBullet(muzzle, direction, Tuning::get(Tuning::SHOT_SPEED), chassis->_getDerivedOrientation(), owner);
    owner->markFired(true);
}

bool AIWeaponBehavior::fireAsProfiled()
{
    // Without a target, only an aggressive profile has anyone to look for.
    if (!owner || !owner->getChassisNode() || (!target && !profile.aggressive))
        return false;
    if (!owner->canFire() || owner->getAmmo() < 1)
        return false;
    // Whoever shot us last, if it is ahead; else, on the attack, the
    // nearest rival that is.
    if (target && fireAt(target, false))
        return true;
    if (!profile.aggressive)
        return false;
    Ogre::SceneNode* chassis = owner->getChassisNode();
    const Ogre::Vector3 position = chassis->_getDerivedPosition();
    const Ogre::Vector3 forward = forwardOf(chassis);
    Car* nearest = nullptr;
    // Starting the best distance at the range squared keeps only rivals strictly inside fireRange.
    // Each closer rival in the cone lowers it, so the loop ends holding the nearest one.
    float nearestSq = profile.fireRange * profile.fireRange;
    for (Object* object : ObjectManager::getSingletonPtr()->getObjects())
    {
        Car* rival = dynamic_cast<Car*>(object);
        // target is skipped here because it has already been tried above.
        if (!rival || rival == owner || rival == target || !rival->isAlive() || !rival->getChassisNode())
            continue;
        const Ogre::Vector3 toRival = rival->getChassisNode()->_getDerivedPosition() - position;
        const float distanceSq = toRival.squaredLength();
        if (distanceSq < nearestSq && forward.angleBetween(toRival).valueRadians() <= CONE_RADIANS)
        {
            nearest = rival;
            nearestSq = distanceSq;
        }
    }
    // fireAt may still refuse the nearest rival, for example when the lead takes the aim out of
    // the cone or the stage is in the way. No other rival is tried then.
    return nearest && fireAt(nearest, true);
}

bool AIWeaponBehavior::fireAt(Car* victim, bool checkRange)
{
    Ogre::SceneNode* chassis = owner->getChassisNode();
    Ogre::SceneNode* victimChassis = victim->getChassisNode();
    if (!victimChassis || !victim->isAlive())
        return false;
    const Ogre::Vector3 position = chassis->_getDerivedPosition();
    const Ogre::Vector3 victimPosition = victimChassis->_getDerivedPosition();
    // Range is only checked for rivals found by the search; the car held in target is answered at
    // any distance.
    if (checkRange && position.squaredDistance(victimPosition) > profile.fireRange * profile.fireRange)
        return false;

    const float shotSpeed = Tuning::get(Tuning::SHOT_SPEED);
    const Ogre::Vector3 muzzle = chassis->convertLocalToWorldPosition(MUZZLE);
    const Ogre::Vector3 victimVelocity = Physics::getSingletonPtr()->getLinearVelocity(victimChassis);
    const Ogre::Vector3 aim = aimAt(profile.leadAim, position, muzzle, victimPosition, victimVelocity, shotSpeed);
    if (forwardOf(chassis).angleBetween(aim).valueRadians() > CONE_RADIANS)
        return false;
    // Never into the track: the shot's line as far as the victim is clear.
    const Ogre::Vector3 direction = aim.normalisedCopy();
    // The test runs from the muzzle along the aim for the muzzle-to-victim distance. With a lead,
    // the segment ends beside the victim's current spot, not on it.
    if (Physics::getSingletonPtr()->isStageBetween(muzzle, muzzle + direction * muzzle.distance(victimPosition)))
        return false;

    // aimSpread is taken as radians and applied twice, like SPREAD in fireBack.
    const Ogre::Radian spread(profile.aimSpread);
    Ogre::Vector3 shot = RaceRandom::current().deviate(direction, spread);
    shot = RaceRandom::current().deviate(shot, spread);
    ObjectManager::fireBullet(muzzle, shot, shotSpeed, chassis->_getDerivedOrientation(), owner);
    owner->markFired(true);
    return true;
}

Ogre::Vector3 AIWeaponBehavior::interceptAim(const Ogre::Vector3& muzzle, const Ogre::Vector3& targetPosition,
                                             const Ogre::Vector3& targetVelocity, float shotSpeed)
{
    // |d + v t| = s t: (v.v - s^2) t^2 + 2 (d.v) t + d.d = 0, the earliest t > 0.
    const Ogre::Vector3 d = targetPosition - muzzle;
    const float a = targetVelocity.dotProduct(targetVelocity) - shotSpeed * shotSpeed;
    const float b = 2.0f * d.dotProduct(targetVelocity);
    const float c = d.dotProduct(d);
    // t stays -1 when no positive time exists.
    float t = -1.0f;
    // With the target as fast as the shot, the equation is linear, b t + c = 0. Only a target
    // closing in (b < 0) gives a positive t = -c/b.
    if (std::fabs(a) < 1e-6f)
        t = b < 0.0f ? -c / b : -1.0f;
    else
    {
        const float discriminant = b * b - 4.0f * a * c;
        if (discriminant >= 0.0f)
        {
            const float root = std::sqrt(discriminant);
            const float t1 = (-b - root) / (2.0f * a), t2 = (-b + root) / (2.0f * a);
            const float early = std::min(t1, t2), late = std::max(t1, t2);
            // Example: muzzle at the origin, a still target at (0,0,10), shotSpeed 10. Then a =
            // -100, b = 0, c = 100, and the roots are 1 and -1, so t = 1 and the aim is (0,0,10).
            // The earlier root wins only when it is positive.
            t = early > 0.0f ? early : late;
        }
    }
    // Without a positive t, the aim falls back to the target's present position.
    return t > 0.0f ? d + targetVelocity * t : d;
}

Ogre::Vector3 AIWeaponBehavior::aimAt(bool leadAim, const Ogre::Vector3& chassis, const Ogre::Vector3& muzzle,
                                      const Ogre::Vector3& targetPosition, const Ogre::Vector3& targetVelocity,
                                      float shotSpeed)
{
    // leadAim solves for the meeting point from the muzzle. Otherwise the aim runs from the
    // chassis to where the target will be in LEAD_SECONDS, with y forced to -1 as in fireBack.
    if (leadAim)
        return interceptAim(muzzle, targetPosition, targetVelocity, shotSpeed);
    Ogre::Vector3 aim = targetPosition + targetVelocity * LEAD_SECONDS - chassis;
    aim.y = -1.0f;
    return aim;
}
