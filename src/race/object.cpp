/*
 * Base of race objects, each with a scene node and at most one contact publisher. otherNode lets a
 * subclass find what its node touched. The destructor drops the subscription and every registry
 * mapping to the object.
 */
#include "race/object.h"

#include "physics/physicseventargs.h"
#include "physics/publisher.h"
#include "race/objectmanager.h"

Object::Object()
    : node(nullptr), entity(nullptr), active(true), contacts(nullptr)
{
}

Object::~Object()
{
    if (contacts)
        contacts->unsubscribeNow(this);
    // No lookup may find an object that is gone (a car's wheel nodes stay
    // mapped otherwise).
    if (ObjectManager* registry = ObjectManager::peekSingletonPtr())
        registry->unbind(this);
}

void Object::subscribeToContacts(Publisher* channel)
{
    // A second subscription is ignored, so an object listens to one publisher at most.
    if (contacts || !channel)
        return;
    contacts = channel;
    contacts->subscribe(this);
}

void Object::leaveContactsLater()
{
    if (contacts)
        contacts->unsubscribe(this);
}

Ogre::SceneNode* Object::otherNode(Publisher* sender, IEventArgs* args) const
{
    if (!contacts || sender != contacts || !node)
        return nullptr;
    // The cast relies on the sender being the contacts channel, which is checked above.
    PhysicsEventArgs* contact = static_cast<PhysicsEventArgs*>(args);
    if (contact->nodeA == node)
        return contact->nodeB;
    if (contact->nodeB == node)
        return contact->nodeA;
    return nullptr;
}
