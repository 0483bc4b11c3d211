// Entry point of the game: reads the command line (CommandLine), creates the
// game manager, the console with its three start-up variables, and runs the
// game from the loading state. An engine exception that escapes the game is
// reported on standard error, in the log and in a small message window, and
// the program still ends cleanly.

#include "core/commandline.h"
#include "core/gamemanager.h"
#include "core/loadstate.h"
#include "core/errorwindow.h"
#include "console/ogreconsole.h"
#include "race/tuning.h"

#include <Ogre.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
    // Only shown and set from the console; they live for the whole run.
    float robox = -200.0f;
    float roboy = 99.0f;
    float roboz = 0.0f;
}

void onUnknownCommand(const std::vector<std::string>& words)
{
    OgreConsole::getSingleton().print("Unknown command " + words[0]);
}

int main(int argc, char** argv)
{
    CommandLine commandLine;
    if (std::optional<int> status = commandLine.parse(argc, argv, std::cout, std::cerr))
        return *status;

    GameManager* gameManager = GameManager::getSingletonPtr();
    std::unique_ptr<OgreConsole> console;
    try
    {
        console.reset(new OgreConsole(20, 50, false, nullptr, 0));
        console->setUnknownCommandCallback(onUnknownCommand);
        console->addItem("robox", &robox, CTYPE_FLOAT);
        console->addItem("roboy", &roboy, CTYPE_FLOAT);
        console->addItem("roboz", &roboz, CTYPE_FLOAT);
        Tuning::addConsoleItems(*console);

        gameManager->start(LoadState::getSingletonPtr());
    }
    catch (const Ogre::Exception& e)
    {
        const std::string description = e.getFullDescription();
        std::cerr << "An exception has occurred!\n" << description << std::endl;
        if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
            log->logMessage("[main] An exception has occurred! " + description, Ogre::LML_CRITICAL);
        ErrorWindow::show("An exception has occurred!", description);
    }
    if (console)
        Tuning::removeConsoleItems(*console);
    delete gameManager;
    return 0;
}
