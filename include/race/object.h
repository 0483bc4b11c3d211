// Object: base of every world object of a race (cars, projectiles, pickups,
// checkpoint gates). Objects talk through short named events passed to
// message(), and hear the physics world's contact records through their
// EventHandler side. The registry (ObjectManager) owns every registered
// object and destroys it once it clears `active`.
#pragma once

#include <string>

#include "physics/eventhandler.h"

namespace Ogre { class SceneNode; class Entity; }

class Object : public EventHandler
{
public:
    Object();
    virtual ~Object();

    // Receives a named event; names the object does not know are ignored.
    virtual void message(std::string name) = 0;
    // Called once per frame with the milliseconds since the previous frame.
    virtual void update(unsigned long elapsedMs) = 0;

    const std::string& getName() const { return name; }
    Ogre::SceneNode*   getNode() const { return node; }
    Ogre::Entity*      getEntity() const { return entity; }
    const std::string& getMeshName() const { return meshName; }
    bool               isActive() const { return active; }

    std::string       name;      // "userCar1", "AmmoBox3", ...; empty for projectiles and gates
    Ogre::SceneNode*  node;      // node that stands for the object in contact records; not owned here
    std::string       meshName;  // mesh file of the object, empty when it has none
    Ogre::Entity*     entity;    // main entity, or null; released by the subclass
    bool              active;    // cleared when the object is finished; the registry then deletes it
};
