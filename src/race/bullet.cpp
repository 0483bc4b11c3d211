/*
 * A projectile that owns its scene node, mesh entity and explosion sound, and is flown by a
 * physics body that BulletController attaches. Its first contact with a registered object sets off
 * the explosion: the body is removed, the sound plays and the mesh is swapped for a smoke particle
 * system. A car it hits is told who shot it before it receives BULLET_DAMAGE. update counts flight
 * or explosion time and clears active once either limit passes, and the destructor releases the
 * sound, smoke, entity and node.
 */
#include "race/bullet.h"

#include <OgreEntity.h>
#include <OgreNameGenerator.h>
#include <OgreParticleSystem.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include "audio/soundmanager.h"
#include "core/names.h"
#include "physics/physics.h"
#include "race/bulletcontroller.h"
#include "race/car.h"
#include "race/events.h"
#include "race/icarbehavior.h"
#include "race/objectmanager.h"

namespace
{
    // Nodes are named here: the entity and effects are named after the node.
    Ogre::NameGenerator bulletNodeNames("Bullet");
    // The smoke system is named after the node plus "Smoke"; message, update and the destructor
    // all rebuild that name to find it.
    const char* const MESH            = "BULLET.mesh";
    const char* const SOUND           = "explosion.wav";
    const char* const SMOKE_TEMPLATE  = "Examples/Smoke";
    const float       BULLET_SCALE    = 0.2f;
}

Bullet::Bullet()
    : sceneManager(Ogre::Root::getSingleton().getSceneManager(Names::SCENE_MANAGER)),
      soundManager(SoundManager::getSingletonPtr()),
      explodedTime(0.0f), flightTime(0.0f), exploded(false), channel(-1), explosionSound(0),
      physics(nullptr), owner(nullptr)
{
    // explosionSound stays 0 when no SoundManager exists.
    if (soundManager)
        explosionSound = soundManager->CreateSound(SOUND);
    physics = Physics::getSingletonPtr();

    // Each node gets a generated unique name, since the smoke system's name is derived from it.
    node = sceneManager->getRootSceneNode()->createChildSceneNode(bulletNodeNames.generate());
    entity = sceneManager->createEntity(MESH);
    node->attachObject(entity);
    node->setScale(BULLET_SCALE, BULLET_SCALE, BULLET_SCALE);
    entity->setCastShadows(true);

    // Contacts from the physics world arrive through handleEvent.
    subscribeToContacts(physics);
}

Bullet::~Bullet()
{
    // The controller is only peeked at, so a bullet outliving it does not recreate it. forget
    // drops the bullet from its queue without touching the body, which the next line removes.
    if (BulletController* controller = BulletController::peekSingletonPtr())
        controller->forget(this);
    // A projectile destroyed in flight still has its body, whose motion state
    // would move the node destroyed below at the next step.
    physics->removeBody(node);
    if (soundManager && channel != -1)
        soundManager->StopSound(&channel);
    const Ogre::String smoke = node->getName() + "Smoke";
    // The smoke may already be gone, because update destroys it when the explosion ends.
    if (sceneManager->hasParticleSystem(smoke))
        sceneManager->destroyParticleSystem(smoke);
    sceneManager->destroyEntity(entity);
    node->getParentSceneNode()->removeAndDestroyChild(node);
}

void Bullet::handleEvent(Publisher* sender, IEventArgs* args)
{
    Ogre::SceneNode* other = otherNode(sender, args);
    if (!other)
        return;
    // Only the contact that explodes the projectile does damage: one hit
    // brings several contact records.
    const bool firstContact = !exploded;
    // exploded has to be read before this call, because message sets it.
    message(Events::EXPLODE);
    if (!firstContact)
        return;
    Object* object = ObjectManager::getSingletonPtr()->find(other);
    if (!object)
        return;
    // The shooter is noted on the car's ledger before the damage event, so Car::message files the
    // damage under that shooter and then clears the source.
    if (Car* car = dynamic_cast<Car*>(object))
    {
        if (car->getBehavior())
            car->getBehavior()->onShotBy(owner);
        car->getLedger().noteSource(owner);   // whose shot the damage below is
    }
    object->message(Events::BULLET_DAMAGE);
}

void Bullet::message(std::string event)
{
    // Any other event, or a repeated EXPLODE, is ignored, so the explosion happens once.
    if (event != Events::EXPLODE || exploded)
        return;
    physics->removeBody(node);
    if (soundManager)
    {
        soundManager->PlaySound(explosionSound, node, &channel, SOUND_GROUP_EFFECTS);
    }
    // Smoke keeps updating for 5 seconds after it leaves view.
    Ogre::ParticleSystem::setDefaultNonVisibleUpdateTimeout(5);
    Ogre::ParticleSystem* smoke = sceneManager->createParticleSystem(node->getName() + "Smoke",
                                                                     SMOKE_TEMPLATE);
    // The mesh is detached and the smoke takes its place on the same node.
    node->detachObject(entity->getName());
    node->attachObject(smoke);
    exploded = true;
}

void Bullet::update(unsigned long elapsedMs)
{
    const float s = elapsedMs / 1000.0f;
    if (exploded)
    {
        leaveContactsLater();
        explodedTime += s;
    }
    else
        flightTime += s;

    if (exploded && explodedTime > EXPLOSION_SECONDS)
    {
        sceneManager->destroyParticleSystem(node->getName() + "Smoke");
        if (soundManager)
            soundManager->StopSound(&channel);
        // Only active is cleared here; the node, entity and sound channel stay until the
        // destructor.
        active = false;
    }
    else if (!exploded && flightTime > FLIGHT_SECONDS)
    {
        // A bullet that hit nothing disappears without an explosion or smoke.
        leaveContactsLater();
        physics->removeBody(node);
        active = false;
    }
}
