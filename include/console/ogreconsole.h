// OgreConsole: the game's one console, a process-wide Ogre singleton that
// renders its scroll-back as one text for an overlay text element. Created
// by the entry point before the game manager starts and deleted at the end
// of the run; the states that show it only fetch it.
#pragma once

#include "console/console.h"

#include <OgreSingleton.h>

class OgreConsole : public Console, public Ogre::Singleton<OgreConsole>
{
public:
    OgreConsole(unsigned historyLimit, unsigned lineLimit, bool echo,
                ConsoleFunction unknownCommandCallback, int historyPosition);
    ~OgreConsole() override;

    static OgreConsole* getSingletonPtr();
    static OgreConsole& getSingleton();

    // Every scroll-back line, oldest first, each followed by "\n".
    std::string getText() override;
};
