#include "physicsfixture.h"

#include "physics/physicseventargs.h"

Ogre::LogManager*                  PhysicsTest::logManager = nullptr;
Ogre::Root*                        PhysicsTest::root = nullptr;
Ogre::DefaultHardwareBufferManager* PhysicsTest::buffers = nullptr;

void ContactRecorder::handleEvent(Publisher* sender, IEventArgs* args)
{
    lastSender = sender;
    ASSERT_EQ(args->getType(), "PhysicsEventArgs");
    PhysicsEventArgs* contact = static_cast<PhysicsEventArgs*>(args);
    pairs.emplace_back(contact->nodeA, contact->nodeB);
}
