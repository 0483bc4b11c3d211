// InstanceLock: one running game per game directory. Two games writing one
// Ogre.log and one Ogre.cfg would spoil both, so the entry point takes an
// exclusive lock on a file beside them for the whole run; a second program
// finds it held and stops with a message. The lock is the kernel's (flock),
// so a program that crashed never leaves a stale one behind.
#pragma once

#include <string>

class InstanceLock
{
public:
    explicit InstanceLock(const std::string& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this program holds the lock.
    bool held() const { return descriptor >= 0 && locked; }
    // True when another program holds it (false when the file could not be
    // opened at all: see error()).
    bool heldElsewhere() const { return descriptor >= 0 && !locked; }
    // Why the lock file could not be opened, empty otherwise.
    const std::string& error() const { return failure; }

private:
    int         descriptor;   // the open lock file, -1 if it could not be opened; owned
    bool        locked;       // this program holds the lock
    std::string failure;      // why the file could not be opened
};
