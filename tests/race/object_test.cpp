// World objects and the contact channel: an object hears only the records
// that name its node, and leaves the channel when it is destroyed, whatever
// kind of object it is and whenever it goes.
#include <gtest/gtest.h>

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <functional>
#include <string>
#include <vector>

#include "headlessrace.h"
#include "physics/eventhandler.h"
#include "physics/physicseventargs.h"
#include "physics/publisher.h"
#include "race/object.h"

namespace
{
    // A kind of world object the race does not have: it joins the channel
    // through Object's helper and writes down the other node of each record
    // that concerns it. It never leaves by itself.
    class Beacon : public Object
    {
    public:
        Beacon(Ogre::SceneNode* own, std::vector<Ogre::SceneNode*>& heard) : heard(heard) { node = own; }
        void join(Publisher* channel) { subscribeToContacts(channel); }
        void leaveLater() { leaveContactsLater(); }
        Ogre::SceneNode* other(Publisher* sender, IEventArgs* args) const { return otherNode(sender, args); }

        void message(std::string) override {}
        void update(unsigned long) override {}
        void handleEvent(Publisher* sender, IEventArgs* args) override
        {
            if (Ogre::SceneNode* touched = otherNode(sender, args))
                heard.push_back(touched);
        }

        std::vector<Ogre::SceneNode*>& heard;   // owned by the test, outlives the beacon
    };

    // Runs an action on every record, before or after the beacon in the walk.
    class Bystander : public EventHandler
    {
    public:
        std::function<void()> action;
        int                   calls = 0;
        void handleEvent(Publisher*, IEventArgs*) override
        {
            ++calls;
            if (action)
                action();
        }
    };

    struct Nodes
    {
        Ogre::SceneManager* scene = headless::sceneManager();
        Ogre::SceneNode*    own   = scene->getRootSceneNode()->createChildSceneNode();
        Ogre::SceneNode*    wall  = scene->getRootSceneNode()->createChildSceneNode();
        Ogre::SceneNode*    box   = scene->getRootSceneNode()->createChildSceneNode();
        ~Nodes()
        {
            for (Ogre::SceneNode* n : {own, wall, box})
                scene->destroySceneNode(n);
        }
    };

    PhysicsEventArgs record(Ogre::SceneNode* a, Ogre::SceneNode* b)
    {
        PhysicsEventArgs r;
        r.nodeA = a;
        r.nodeB = b;
        return r;
    }
}

TEST(Objects, HearOnlyRecordsOfTheirChannelThatNameTheirNode)
{
    Nodes nodes;
    Publisher channel, stranger;
    std::vector<Ogre::SceneNode*> heard;
    Beacon beacon(nodes.own, heard);

    PhysicsEventArgs mineFirst = record(nodes.own, nodes.wall);
    EXPECT_EQ(nullptr, beacon.other(&channel, &mineFirst)) << "no channel joined yet";
    beacon.join(&channel);
    beacon.join(&channel);   // a second join changes nothing
    EXPECT_EQ(1u, channel.getSubscriberCount());

    PhysicsEventArgs mineSecond = record(nodes.box, nodes.own);
    PhysicsEventArgs notMine    = record(nodes.wall, nodes.box);
    struct Row { const char* what; Publisher* sender; PhysicsEventArgs* args; Ogre::SceneNode* other; };
    const Row rows[] = {
        { "its node first",       &channel,  &mineFirst,  nodes.wall },
        { "its node second",      &channel,  &mineSecond, nodes.box  },
        { "two other nodes",      &channel,  &notMine,    nullptr    },
        { "another publisher",    &stranger, &mineFirst,  nullptr    },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.other, beacon.other(row.sender, row.args)) << row.what;

    channel.publish(&mineFirst);
    channel.publish(&notMine);
    channel.publish(&mineSecond);
    EXPECT_EQ((std::vector<Ogre::SceneNode*>{nodes.wall, nodes.box}), heard);
}

TEST(Objects, LeaveTheChannelWhenDestroyed)
{
    // When the beacon goes: between two publishes, inside a publish (by a
    // subscriber before it or after it in the walk), or with a deferred
    // leave still queued. In every case the channel keeps only the
    // bystanders and never calls the beacon again (AddressSanitizer sees
    // any call into the freed object).
    enum When { BETWEEN_PUBLISHES, BY_EARLIER_SUBSCRIBER, BY_LATER_SUBSCRIBER, WITH_LEAVE_QUEUED };
    for (When when : {BETWEEN_PUBLISHES, BY_EARLIER_SUBSCRIBER, BY_LATER_SUBSCRIBER, WITH_LEAVE_QUEUED})
    {
        SCOPED_TRACE(when);
        Nodes nodes;
        Publisher channel;
        std::vector<Ogre::SceneNode*> heard;
        Bystander before, after;
        channel.subscribe(&before);
        Beacon* beacon = new Beacon(nodes.own, heard);
        beacon->join(&channel);
        channel.subscribe(&after);
        ASSERT_EQ(3u, channel.getSubscriberCount());

        PhysicsEventArgs touch = record(nodes.own, nodes.wall);
        auto destroy = [&beacon] { delete beacon; beacon = nullptr; };
        switch (when)
        {
        case BETWEEN_PUBLISHES:     destroy(); break;
        case BY_EARLIER_SUBSCRIBER: before.action = destroy; channel.publish(&touch); break;
        case BY_LATER_SUBSCRIBER:   after.action = destroy; channel.publish(&touch); break;
        case WITH_LEAVE_QUEUED:     beacon->leaveLater(); destroy(); break;
        }
        before.action = nullptr;
        after.action = nullptr;
        ASSERT_EQ(nullptr, beacon);
        EXPECT_EQ(2u, channel.getSubscriberCount());

        const size_t heardWhileAlive = heard.size();
        channel.publish(&touch);
        channel.publish(&touch);
        EXPECT_EQ(heardWhileAlive, heard.size()) << "the destroyed beacon was called";
        EXPECT_EQ(when == BY_LATER_SUBSCRIBER ? 1u : 0u, heardWhileAlive);
        EXPECT_EQ(2u, channel.getSubscriberCount());
    }
}
