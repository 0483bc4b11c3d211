// The subscriber list: order, duplicates, changes during a walk, and that a
// handler that left or was destroyed is never called again.
#include "physics/eventhandler.h"
#include "physics/ieventargs.h"
#include "physics/publisher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
    // Appends its tag to a shared journal, then runs an optional action.
    class Probe : public EventHandler
    {
    public:
        Probe(std::string tag, std::vector<std::string>& journal) : tag(tag), journal(journal) {}
        void handleEvent(Publisher* sender, IEventArgs*) override
        {
            journal.push_back(tag);
            if (action)
                action(sender);
        }
        std::string                      tag;
        std::vector<std::string>&        journal;
        std::function<void(Publisher*)>  action;
    };

    // Leaves the publisher in its destructor, as world objects do.
    class Leaver : public Probe
    {
    public:
        Leaver(std::string tag, std::vector<std::string>& journal, Publisher& p)
            : Probe(tag, journal), publisher(p) { publisher.subscribe(this); }
        ~Leaver() override { publisher.unsubscribeNow(this); }
        Publisher& publisher;
    };
}

TEST(Publisher, DeliversInSubscriptionOrderOncePerSubscription)
{
    Publisher p;
    std::vector<std::string> journal;
    Probe a("a", journal), b("b", journal);
    p.subscribe(&b);
    p.subscribe(&a);
    p.subscribe(&b);
    IEventArgs args;
    p.publish(&args);
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "a", "b"}));

    // One unsubscribe removes both entries, and the queued removal already
    // holds for the next publish.
    journal.clear();
    p.unsubscribe(&b);
    p.publish(&args);
    EXPECT_EQ(journal, (std::vector<std::string>{"a"}));

    // Unsubscribing a stranger changes nothing.
    journal.clear();
    Probe stranger("x", journal);
    p.unsubscribe(&stranger);
    p.publish(&args);
    EXPECT_EQ(journal, (std::vector<std::string>{"a"}));
}

TEST(Publisher, ChangesDuringAWalk)
{
    Publisher p;
    std::vector<std::string> journal;
    Probe first("first", journal), second("second", journal), late("late", journal);
    // `first` leaves and brings in `late`; removals wait for the end of the
    // walk, so `second` (queued for removal by `first`) still gets this record.
    first.action = [&](Publisher* sender) {
        sender->unsubscribe(&first);
        sender->unsubscribe(&second);
        sender->subscribe(&late);
    };
    p.subscribe(&first);
    p.subscribe(&second);
    IEventArgs args;
    p.publish(&args);
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second", "late"}));

    journal.clear();
    p.publish(&args);
    EXPECT_EQ(journal, (std::vector<std::string>{"late"}));
    EXPECT_EQ(p.getSubscriberCount(), 1u);
}

TEST(Publisher, DestroyedSubscriberIsNeverCalled)
{
    Publisher p;
    std::vector<std::string> journal;
    Probe killer("killer", journal);
    p.subscribe(&killer);
    Leaver* victim = new Leaver("victim", journal, p);
    Probe after("after", journal);
    p.subscribe(&after);
    // The victim is destroyed by a handler ahead of it in the same walk.
    killer.action = [&](Publisher*) { delete victim; victim = nullptr; killer.action = nullptr; };
    IEventArgs args;
    p.publish(&args);
    EXPECT_EQ(journal, (std::vector<std::string>{"killer", "after"}));
    EXPECT_EQ(p.getSubscriberCount(), 2u);

    // Destroyed outside a walk, while a removal of it is still queued.
    journal.clear();
    Leaver* queued = new Leaver("queued", journal, p);
    p.unsubscribe(queued);
    delete queued;
    p.publish(&args);
    EXPECT_EQ(journal, (std::vector<std::string>{"killer", "after"}));
}

TEST(Publisher, DroppedQueuedRemovalDoesNotHitALaterSubscriptionOfTheSameHandler)
{
    // A destroyed handler's queued removal must not remove a new object that
    // happens to live at the same address: leaving at once drops the queue entry.
    Publisher p;
    std::vector<std::string> journal;
    Probe h("h", journal);
    p.subscribe(&h);
    p.unsubscribe(&h);
    p.unsubscribeNow(&h);   // what the destructor does
    p.subscribe(&h);        // "a new object at the same address"
    IEventArgs args;
    p.publish(&args);
    EXPECT_EQ(journal, (std::vector<std::string>{"h"}));
}
