/*
 * A pickup that sits in the scene as a scaled mesh with a particle halo and a static physics body,
 * and listens for contacts. When another node touches it while it is available, it hides itself
 * and sends ADD_WEAPON to the object registered for that node. update counts the time while it is
 * hidden and shows it again after the PICKUP_RESPAWN tuning value, in seconds.
 */
#include "race/pickupobject.h"

#include <OgreEntity.h>
#include <OgreNameGenerator.h>
#include <OgreParticleSystem.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>

#include "core/names.h"
#include "physics/collisiongroups.h"
#include "physics/physics.h"
#include "race/events.h"
#include "race/objectmanager.h"
#include "race/tuning.h"

namespace
{
    // Nodes are named here: the entity and effects are named after the node.
    Ogre::NameGenerator pickupNodeNames("Pickup");
    const char* const HALO_TEMPLATE  = "Examples/Aureola";
    const float       PICKUP_SCALE   = 2.0f;

    Ogre::SceneManager* pickupSceneManager()
    {
        return Ogre::Root::getSingleton().getSceneManager(Names::SCENE_MANAGER);
    }
}

PickupObject::PickupObject(std::string baseName, int index, float px, float py, float pz)
    : x(px), y(py), z(pz), available(true), respawnTime(0.0f)
{
    meshName = baseName + ".mesh";
    name = baseName + Ogre::StringConverter::toString(index);

    Ogre::SceneManager* scene = pickupSceneManager();
    node = scene->getRootSceneNode()->createChildSceneNode(pickupNodeNames.generate());
    entity = scene->createEntity(node->getName() + "mesh", meshName,
                                 Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    node->attachObject(entity);
    node->setScale(PICKUP_SCALE, PICKUP_SCALE, PICKUP_SCALE);
    node->setPosition(x, y, z);
    // This is a static setting for every particle system, and it is set again with each pickup.
    Ogre::ParticleSystem::setDefaultNonVisibleUpdateTimeout(5);
    node->attachObject(scene->createParticleSystem(node->getName() + "Aureola", HALO_TEMPLATE));
    entity->setCastShadows(true);

    Physics* physics = Physics::getSingletonPtr();
    physics->addStaticBody(node, Physics::SHAPE_CONVEX, CollisionGroups::PICKUP.group,
                           CollisionGroups::PICKUP.mask, false);
    subscribeToContacts(physics);
}

PickupObject::~PickupObject()
{
    Ogre::SceneManager* scene = pickupSceneManager();
    // Teardown finds the entity and the halo by the names the constructor derived from the node's
    // name.
    node->detachObject(entity->getName());
    scene->destroyEntity(entity);
    scene->destroyParticleSystem(node->getName() + "Aureola");
    node->getParentSceneNode()->removeAndDestroyChild(node);
}

void PickupObject::handleEvent(Publisher* sender, IEventArgs* args)
{
    if (!available)
        return;
    Ogre::SceneNode* other = otherNode(sender, args);
    if (!other)
        return;
    // The pickup hides itself before handing out the weapon. Together with the availability check
    // above, this means one touch hands out one weapon until the pickup respawns.
    message(Events::BEING_HIT);
    if (Object* object = ObjectManager::getSingletonPtr()->find(other))
        object->message(Events::ADD_WEAPON);
}

void PickupObject::message(std::string event)
{
    if (event != Events::BEING_HIT || !available)
        return;
    // Cascading visibility hides the mesh and the halo together.
    node->setVisible(false, true);
    available = false;
    respawnTime = 0.0f;
}

void PickupObject::update(unsigned long elapsedMs)
{
    // Milliseconds accumulate as seconds. With 16 ms frames and a 10 s respawn time, the pickup
    // returns after 625 updates.
    if (!available)
        respawnTime += elapsedMs / 1000.0f;
    if (respawnTime >= Tuning::get(Tuning::PICKUP_RESPAWN))
    {
        available = true;
        node->setVisible(true, true);
        respawnTime = 0.0f;
    }
}
