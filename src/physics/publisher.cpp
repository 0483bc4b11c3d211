#include "physics/publisher.h"

#include "physics/eventhandler.h"

#include <algorithm>

Publisher::~Publisher()
{
}

void Publisher::subscribe(EventHandler* handler)
{
    subscribers.push_back(handler);
}

void Publisher::unsubscribe(EventHandler* handler)
{
    pendingRemovals.push_back(handler);
}

void Publisher::unsubscribeNow(EventHandler* handler)
{
    // A queued removal of this handler must not outlive it: another object
    // built at the same address could subscribe before the queue is applied.
    pendingRemovals.erase(std::remove(pendingRemovals.begin(), pendingRemovals.end(), handler),
                          pendingRemovals.end());
    if (walkDepth == 0)
    {
        subscribers.erase(std::remove(subscribers.begin(), subscribers.end(), handler),
                          subscribers.end());
        return;
    }
    // A walk is running: keep the indices stable, skip the entries, compact later.
    for (EventHandler*& entry : subscribers)
    {
        if (entry == handler)
        {
            entry = nullptr;
            hasDeadEntries = true;
        }
    }
}

void Publisher::publish(IEventArgs* args)
{
    // Removals queued since the last publish take effect before this one, so
    // a handler that asked to leave is not called again.
    if (walkDepth == 0)
        applyPendingRemovals();

    ++walkDepth;
    // The end is re-read each time: handlers subscribed during the walk are
    // reached by it.
    for (size_t i = 0; i < subscribers.size(); ++i)
    {
        EventHandler* handler = subscribers[i];
        if (handler)
            handler->handleEvent(this, args);
    }
    --walkDepth;

    if (walkDepth == 0)
    {
        applyPendingRemovals();
        removeDeadEntries();
    }
}

size_t Publisher::getSubscriberCount() const
{
    return static_cast<size_t>(std::count_if(subscribers.begin(), subscribers.end(),
                                             [](EventHandler* h) { return h != nullptr; }));
}

void Publisher::applyPendingRemovals()
{
    for (EventHandler* handler : pendingRemovals)
        subscribers.erase(std::remove(subscribers.begin(), subscribers.end(), handler),
                          subscribers.end());
    pendingRemovals.clear();
}

void Publisher::removeDeadEntries()
{
    if (!hasDeadEntries)
        return;
    subscribers.erase(std::remove(subscribers.begin(), subscribers.end(), nullptr),
                      subscribers.end());
    hasDeadEntries = false;
}
