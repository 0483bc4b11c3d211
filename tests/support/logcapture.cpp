/*
 * Attaches itself as a listener to the default Ogre log and stores each message as a line; the
 * query methods scan the stored lines in order.
 */
#include "logcapture.h"

#include <OgreLogManager.h>

LogCapture::LogCapture(const std::string& logFile)
    : log(nullptr), ownLogs(nullptr)
{
    // A log manager is made, and later deleted, only when none exists, so an engine's own manager
    // is left alone.
    if (!Ogre::LogManager::getSingletonPtr())
    {
        ownLogs = new Ogre::LogManager();
        if (logFile.empty())
            ownLogs->createLog("test.log", true, false, true);   // kept in memory only
        else
            ownLogs->createLog(logFile, true, false, false);
    }
    log = Ogre::LogManager::getSingleton().getDefaultLog();
    // Listening starts here, so lines logged before construction are not captured.
    log->addListener(this);
}

LogCapture::~LogCapture()
{
    // The listener is removed before ownLogs is deleted, because the log belongs to that manager
    // when it was made here.
    log->removeListener(this);
    delete ownLogs;
}

void LogCapture::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&,
                               bool&)
{
    lines.push_back(message);
}

int LogCapture::count(const std::string& prefix) const
{
    int n = 0;
    for (const std::string& line : lines)
        n += line.compare(0, prefix.size(), prefix) == 0;
    return n;
}

int LogCapture::exactly(const std::string& text) const
{
    int n = 0;
    for (const std::string& line : lines)
        n += line == text;
    return n;
}

int LogCapture::containing(const std::string& text) const
{
    int n = 0;
    for (const std::string& line : lines)
        n += line.find(text) != std::string::npos;
    return n;
}

std::string LogCapture::all() const
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}
