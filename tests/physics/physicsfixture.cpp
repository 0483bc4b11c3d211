/*
 * Defines the fixture's shared engine and root, and the recorder's handler that stores each
 * contact's node pair for touched().
 */
#include "physicsfixture.h"

#include "physics/physicseventargs.h"

HeadlessEngine* PhysicsTest::engine = nullptr;
Ogre::Root*     PhysicsTest::root = nullptr;

void ContactRecorder::handleEvent(Publisher* sender, IEventArgs* args)
{
    lastSender = sender;
    // A failed assert returns here, so a record of another type is never cast or recorded.
    ASSERT_EQ(args->getType(), "PhysicsEventArgs");
    PhysicsEventArgs* contact = static_cast<PhysicsEventArgs*>(args);
    pairs.emplace_back(contact->nodeA, contact->nodeB);
}
