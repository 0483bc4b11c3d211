#include "console/ogreconsole.h"

template<> OgreConsole* Ogre::Singleton<OgreConsole>::msSingleton = nullptr;

OgreConsole::OgreConsole(unsigned historyLimit, unsigned lineLimit, bool echo,
                         ConsoleFunction unknownCommandCallback, int historyPosition)
    : Console(historyLimit, lineLimit, echo, unknownCommandCallback, historyPosition)
{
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
