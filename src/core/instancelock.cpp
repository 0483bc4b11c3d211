/*
 * Holds an exclusive flock on a file for as long as the object lives, so a second instance can
 * tell that one is already running. It also writes the holder's process number into the file.
 */
#include "core/instancelock.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock(const std::string& path)
    : descriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)), locked(false)
{
    if (descriptor < 0)
    {
        failure = std::strerror(errno);
        return;
    }
    // Non-blocking: locked is false at once if another process holds the lock.
    locked = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    if (locked)
    {
        // The holder's process number, for a player who wonders which one.
        const std::string pid = std::to_string(::getpid()) + "\n";
        // A failed write sets failure but leaves locked true.
        if (::ftruncate(descriptor, 0) != 0 || ::write(descriptor, pid.data(), pid.size()) < 0)
            failure = std::strerror(errno);
    }
}

InstanceLock::~InstanceLock()
{
    // Closing the descriptor releases the lock.
    if (descriptor >= 0)
        ::close(descriptor);
}
