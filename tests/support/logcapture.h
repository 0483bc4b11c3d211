// LogCapture: collects every line of the engine's default log while it
// lives, so a test can check what was reported. When no log manager exists
// yet it makes one (with a default log kept in memory, or written to
// `logFile` when one is named) and deletes it again in its destructor; an
// engine made afterwards logs into it. Otherwise it listens to the default
// log that exists. Owned by the test, fixture or engine holder that reads it.
#pragma once

#include <OgreLog.h>

#include <string>
#include <vector>

namespace Ogre { class LogManager; }

class LogCapture : public Ogre::LogListener
{
public:
    explicit LogCapture(const std::string& logFile = "");
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&,
                       bool&) override;

    // Lines that start with `prefix` (a speaker such as "[Car] ").
    int count(const std::string& prefix) const;
    // Lines that are exactly `line`.
    int exactly(const std::string& line) const;
    // Lines that hold `text` anywhere.
    int containing(const std::string& text) const;
    bool contains(const std::string& text) const { return containing(text) > 0; }
    // Every line, one a line, for a failure message.
    std::string all() const;

    std::vector<std::string> lines;   // every line logged while capturing

private:
    Ogre::Log*        log;       // the default log listened to; owned by the log manager
    Ogre::LogManager* ownLogs;   // made here when none existed, or null
};
