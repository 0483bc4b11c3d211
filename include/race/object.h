// Object: base of every world object of a race (cars, projectiles, pickups,
// checkpoint gates). Objects talk through short named events passed to
// message(), and hear the physics world's contact records through their
// EventHandler side. The registry (ObjectManager) owns every registered
// object and destroys it once it clears `active`.
//
// An object joins the contact channel through subscribeToContacts and
// leaves it in Object's own destructor, so no kind of world object has to
// remember to. Publishing happens only while the physics world steps, never
// from a destructor, so nothing is delivered between a subclass's
// destructor and Object's; an object destroyed inside a publish is skipped
// by the rest of that walk (Publisher::unsubscribeNow).
#pragma once

#include <string>

#include "physics/eventhandler.h"

namespace Ogre { class SceneNode; class Entity; }

class Object : public EventHandler
{
public:
    Object();
    virtual ~Object();

    // Receives a named event (race/events.h); names the object does not know are ignored.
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

protected:
    // Joins `channel` (the physics world) at the end of its subscriber list.
    // One channel per object: joining a second time changes nothing.
    void subscribeToContacts(Publisher* channel);
    // Asks to hear no further record after the publish that runs, if any
    // (Publisher::unsubscribe): safe from inside handleEvent and update.
    // The destructor still leaves at once.
    void leaveContactsLater();
    // The node this object's node touches in `args`, when `sender` is the
    // channel joined and the contact record names this object's node;
    // null for every other record. The physics world names both nodes of
    // every record, so a record that concerns this object has another node.
    Ogre::SceneNode* otherNode(Publisher* sender, IEventArgs* args) const;

private:
    Publisher*        contacts;  // the contact channel joined, or null; not owned, outlives the object
};
