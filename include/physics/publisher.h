// ============================================================================
// Publisher: an ordered list of EventHandler subscribers that receive every
// record published, in subscription order.
//
// Rules of the list (all on the game's single thread):
//  - subscribe appends, without checking for duplicates; a handler added while
//    a publish walks the list is reached by that same walk.
//  - unsubscribe only queues the handler; the queue is applied at the end of
//    the next publish, and also at its start, so a handler queued for removal
//    is never called by a later publish.
//  - unsubscribeNow takes a handler out at once (every occurrence, and any
//    queued removal of it). Call it from a subscriber's destructor: inside a
//    running walk the entries are only marked dead and skipped, and the list
//    is compacted when the walk ends, so a destroyed handler is never called.
// Subscribers are not owned.
// ============================================================================
#pragma once

#include <vector>

class EventHandler;
struct IEventArgs;

class Publisher
{
public:
    Publisher() = default;
    virtual ~Publisher();

    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    void subscribe(EventHandler* handler);
    void unsubscribe(EventHandler* handler);
    void unsubscribeNow(EventHandler* handler);
    void publish(IEventArgs* args);

    // Live subscriptions (duplicates counted), for owners deciding whether
    // anybody still listens.
    size_t getSubscriberCount() const;

private:
    void applyPendingRemovals();
    void removeDeadEntries();

    std::vector<EventHandler*> subscribers;      // in subscription order; null = left during a walk
    std::vector<EventHandler*> pendingRemovals;  // queued by unsubscribe, applied around publish
    int                        walkDepth = 0;    // publishes currently walking the list (nested publish allowed)
    bool                       hasDeadEntries = false; // some entries were nulled during a walk
};
