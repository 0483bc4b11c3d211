// ============================================================================
// IEventArgs: base of every record a Publisher hands to its handlers.
// Records are created and destroyed by the publisher's owner around one
// publish; handlers only borrow them.
// ============================================================================
#pragma once

#include <string>

struct IEventArgs
{
    virtual ~IEventArgs() = default;

    // Type name of the record, by value: "IEventArgs" here.
    virtual std::string getType() { return "IEventArgs"; }
};
