#include "console/ogreconsole.h"

#include <OgreException.h>

template<> OgreConsole* Ogre::Singleton<OgreConsole>::msSingleton = nullptr;

// The engine's singleton base registers the instance by casting `this` while
// only the Console part exists, which is undefined behaviour; the console
// registers itself in its own constructor instead, once it is whole.
template<> Ogre::Singleton<OgreConsole>::Singleton()
{
}

OgreConsole::OgreConsole(unsigned historyLimit, unsigned lineLimit, bool echo,
                         ConsoleFunction unknownCommandCallback, int historyPosition)
    : Console(historyLimit, lineLimit, echo, unknownCommandCallback, historyPosition)
{
    OgreAssert(!msSingleton, "There can be only one OgreConsole");
    msSingleton = this;
}

OgreConsole::~OgreConsole()
{
}

OgreConsole* OgreConsole::getSingletonPtr()
{
    return msSingleton;
}

OgreConsole& OgreConsole::getSingleton()
{
    assert(msSingleton);
    return *msSingleton;
}

std::string OgreConsole::getText()
{
    std::string text;
    for (const std::string& line : lines)
    {
        text += line;
        text += '\n';
    }
    return text;
}
