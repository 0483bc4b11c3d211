// Bullet: a projectile fired by a car. Flies straight with a light body
// (made by BulletController), explodes on its first contact with a sound and
// a smoke puff, damages the car it hit once, and goes inactive one second
// after exploding or ten seconds after launch; the registry then deletes it.
#pragma once

#include "race/object.h"

class Car;
class Physics;
class SoundManager;
namespace Ogre { class SceneManager; }

class Bullet : public Object
{
public:
    static constexpr float EXPLOSION_SECONDS = 1.0f;   // smoke lasts this long
    static constexpr float FLIGHT_SECONDS    = 10.0f;  // unexploded projectiles are dropped after this

    Bullet();
    ~Bullet() override;

    void setOwner(Car* shooter) { owner = shooter; }
    Car* getOwner() const { return owner; }
    bool isExploded() const { return exploded; }

    void message(std::string name) override;
    void update(unsigned long elapsedMs) override;
    void handleEvent(Publisher* sender, IEventArgs* args) override;

private:
    Ogre::SceneManager* sceneManager;    // "ST_GENERIC"; owns the node, entity and smoke
    SoundManager*       soundManager;    // may be null (no audio service): then silent
    float               explodedTime;    // seconds since the explosion
    float               flightTime;      // seconds since launch, until the explosion
    bool                exploded;        // the projectile turned into smoke
    int                 channel;         // channel of the explosion sound, -1 for none
    int                 explosionSound;  // sound index of "explosion.wav", 0 for none
    Physics*            physics;         // the physics world of its body, whose contacts it hears
    Car*                owner;           // the car that fired it; not owned
};
