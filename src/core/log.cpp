/*
 * Writes lines to the Ogre log when a log manager exists and to standard error before then. The
 * speaker variants prefix the text as "[speaker] ".
 */
#include "core/log.h"

#include <OgreLogManager.h>

#include <iostream>

void Log::line(const std::string& speaker, const std::string& text)
{
    line("[" + speaker + "] " + text);
}

void Log::critical(const std::string& speaker, const std::string& text)
{
    const std::string whole = "[" + speaker + "] " + text;
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage(whole, Ogre::LML_CRITICAL);
    else
        std::cerr << whole << std::endl;
}

void Log::line(const std::string& text)
{
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage(text);
    else
        std::cerr << text << std::endl;
}
