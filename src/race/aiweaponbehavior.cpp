#include "race/aiweaponbehavior.h"

#include <OgreSceneNode.h>

#include "race/car.h"
#include "race/objectmanager.h"
#include "race/racerandom.h"
#include "race/tuning.h"

namespace
{
    const float LEAD_SECONDS   = 0.25f;                       // aim where the target will be
    const Ogre::Vector3 MUZZLE(0.0f, 1.5f, 1.0f);             // chassis frame
    const Ogre::Radian  SPREAD(0.01f);                        // random deviation, applied twice
}

void AIWeaponBehavior::update(unsigned long)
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

    const Ogre::Vector3 forward = chassis->convertLocalToWorldPosition(Ogre::Vector3::UNIT_Z) -
                                  chassis->_getDerivedPosition();
    Ogre::Vector3 aim = targetChassis->getPosition() + target->velocity * LEAD_SECONDS -
                        chassis->getPosition();
    aim.y = -1.0f;
    if (forward.angleBetween(aim).valueRadians() > CONE_RADIANS)
        return;

    const Ogre::Vector3 muzzle = chassis->convertLocalToWorldPosition(MUZZLE);
    Ogre::Vector3 direction = aim.normalisedCopy();
    direction = RaceRandom::current().deviate(direction, SPREAD);
    direction = RaceRandom::current().deviate(direction, SPREAD);
    ObjectManager::fireBullet(muzzle, direction, Tuning::get(Tuning::SHOT_SPEED), chassis->_getDerivedOrientation(), owner);
    owner->markFired(true);
}
