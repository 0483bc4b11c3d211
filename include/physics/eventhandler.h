// ============================================================================
// EventHandler: the receiving side of the publish/subscribe channel.
// World objects derive from it (as their second base) and subscribe to the
// physics world, the only Publisher of the game. A handler is not owned by
// the publishers it subscribes to; it must leave them (Publisher::
// unsubscribeNow) no later than its own destruction.
// ============================================================================
#pragma once

class Publisher;
struct IEventArgs;

class EventHandler
{
public:
    virtual ~EventHandler() = default;

    // One call per subscription per published record. The record lives only
    // for the call: never keep the pointer.
    virtual void handleEvent(Publisher* sender, IEventArgs* args) = 0;
};
