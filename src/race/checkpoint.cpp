/*
 * Builds one race gate: a hidden, scaled plane placed in the scene, turned to face back along the
 * track and registered as a static physics body whose contacts arrive through handleEvent. On
 * contact the gate tells the object it touched which gate it was by a one-bit mask, so a lap's
 * gates can be ticked off in a bitfield.
 */
#include "race/checkpoint.h"

#include <OgreEntity.h>
#include <OgreNameGenerator.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include "core/names.h"
#include "physics/collisiongroups.h"
#include "physics/physics.h"
#include "race/events.h"
#include "race/objectmanager.h"

namespace
{
    // Nodes are named here: the entity and effects are named after the node.
    Ogre::NameGenerator gateNodeNames("Checkpoint");
    const float       GATE_LIFT     = 2.0f;    // the gate stands this far above its waypoint

    Ogre::SceneManager* gateSceneManager()
    {
        return Ogre::Root::getSingleton().getSceneManager(Names::SCENE_MANAGER);
    }
}

// bit keeps only the low five bits of index, so 32 gates fit: index 33 gives the same bit as index
// 1.
Checkpoint::Checkpoint(unsigned index, float x, float y, float z, float px, float py, float pz)
    : enabled(true), bit(1 << (index & 31))
{
    Ogre::SceneManager* scene = gateSceneManager();
    node = scene->getRootSceneNode()->createChildSceneNode(gateNodeNames.generate());
    entity = scene->createEntity(node->getName() + "checkpoint", Ogre::SceneManager::PT_PLANE);
    entity->setVisible(false);
    node->attachObject(entity);
    node->setScale(0.1f, 0.03f, 1.0f);
    const Ogre::Vector3 gate(x, y, z);
    const Ogre::Vector3 previous(px, py, pz);
    // The plane is turned towards the previous waypoint, so its face meets a car arriving along
    // the track.
    node->setDirection((previous - gate).normalisedCopy());
    node->setPosition(x, y + GATE_LIFT, z);
    entity->setCastShadows(true);

    Physics* physics = Physics::getSingletonPtr();
    physics->addStaticBody(node, Physics::SHAPE_CONVEX, CollisionGroups::CHECKPOINT.group,
                           CollisionGroups::CHECKPOINT.mask, false);
    subscribeToContacts(physics);
}

Checkpoint::~Checkpoint()
{
    Ogre::SceneManager* scene = gateSceneManager();
    scene->destroyEntity(entity);
    node->getParentSceneNode()->removeAndDestroyChild(node);
}

void Checkpoint::handleEvent(Publisher* sender, IEventArgs* args)
{
    if (!enabled)
        return;
    Ogre::SceneNode* other = otherNode(sender, args);
    if (!other)
        return;
    message(Events::BEING_HIT);
    // The gate's own hit message goes out first; a node the object manager does not know gets
    // nothing more.
    if (Object* object = ObjectManager::getSingletonPtr()->find(other))
        object->message(Events::checkpoint(bit));
}

void Checkpoint::message(std::string)
{
    // A gate reacts to nothing it is told.
}

void Checkpoint::update(unsigned long)
{
}
