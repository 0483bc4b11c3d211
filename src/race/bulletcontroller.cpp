/*
 * Keeps the queue of projectiles that have physics bodies and sets those bodies up. add places the
 * bullet's node and gives it a light, undamped body with a small upward pull, shoot sets its
 * velocity, and remove or forget take it off the queue, with or without removing the body. Each
 * call first checks membership, so repeated or unknown bullets are ignored.
 */
#include "race/bulletcontroller.h"

#include <OgreSceneNode.h>

#include "physics/collisiongroups.h"
#include "physics/physics.h"
#include "race/bullet.h"
#include "race/carcontroller.h"

namespace
{
    const float PROJECTILE_MASS  = 1.0f;
    // A slight lift instead of gravity: projectiles fly nearly straight.
    const Ogre::Vector3 PROJECTILE_GRAVITY(0.0f, 0.1f, 0.0f);
}

BulletController::~BulletController()
{
    // Each remove takes an entry off the queue, so the loop ends.
    while (!bullets.empty())
        remove(bullets.front());
}

bool BulletController::contains(std::deque<Bullet*>& queue, const Bullet* item)
{
    // Membership is decided by CarController's helper for the same deque type.
    return CarController::contains(queue, item);
}

void BulletController::add(Bullet* bullet, Ogre::Vector3 position, Ogre::Quaternion orientation)
{
    if (contains(bullets, bullet))
        return;
    Ogre::SceneNode* node = bullet->getNode();
    node->setPosition(position);
    node->setOrientation(orientation);
    Physics* physics = Physics::getSingletonPtr();
    physics->addDynamicBody(node, PROJECTILE_MASS, Physics::SHAPE_CONVEX, CollisionGroups::PROJECTILE.group,
                            CollisionGroups::PROJECTILE.mask, true);
    physics->setGravity(node, PROJECTILE_GRAVITY);
    // Zero damping keeps the speed given by shoot for the whole flight.
    physics->setDamping(node, 0.0f, 0.0f);
    bullets.push_back(bullet);
}

void BulletController::shoot(Bullet* bullet, Ogre::Vector3 direction, float speed)
{
    if (!contains(bullets, bullet))
        return;
    Physics::getSingletonPtr()->setLinearVelocity(bullet->getNode(), direction, speed);
}

void BulletController::remove(Bullet* bullet)
{
    if (!contains(bullets, bullet))
        return;
    Physics::getSingletonPtr()->removeBody(bullet->getNode());
    bullets.pop_front();
}

void BulletController::forget(Bullet* bullet)
{
    // Used by Bullet's destructor, which removes the body itself.
    if (contains(bullets, bullet))
        bullets.pop_front();
}
