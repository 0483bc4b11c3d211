// ============================================================================
// Log: one line into Ogre's default log, with the speaker in front
// ("[Physics] no physics world: ..."). Before Ogre's log exists (or after it
// is gone) the line goes to standard error instead, so no problem is lost.
// ============================================================================
#pragma once

#include <string>

class Log
{
public:
    // "[speaker] text"
    static void line(const std::string& speaker, const std::string& text);
    // The same at the log's critical level: a failure the player must hear of.
    static void critical(const std::string& speaker, const std::string& text);
    // The text as it stands, for callers whose lines name their speaker
    // themselves ("SoundManager::CreateSound could not ...").
    static void line(const std::string& text);
};
