// BulletController: gives projectiles their light body and launch velocity.
// Owns only its queue; projectiles belong to the registry. A projectile
// leaves the queue in its own destructor (forget), so the queue never holds
// a destroyed projectile. A lazy singleton deleted at the end of every race.
#pragma once

#include <deque>

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include "core/singleton.h"
#include "race/physicscontroller.h"

class Bullet;

class BulletController : public Singleton<BulletController>, public PhysicsController
{
public:
    ~BulletController() override;

    void add(Bullet* bullet, Ogre::Vector3 position, Ogre::Quaternion orientation);
    void shoot(Bullet* bullet, Ogre::Vector3 direction, float speed);
    void remove(Bullet* bullet);
    // Drops the projectile from the queue without touching its body.
    void forget(Bullet* bullet);

    bool has(Bullet* bullet) { return contains(bullets, bullet); }
    size_t size() const { return bullets.size(); }

private:
    BulletController() {}
    friend class Singleton<BulletController>;
    BulletController(const BulletController&) = delete;
    BulletController& operator=(const BulletController&) = delete;

    static bool contains(std::deque<Bullet*>& queue, const Bullet* item);

    std::deque<Bullet*> bullets;   // projectiles whose body this controller made
};
