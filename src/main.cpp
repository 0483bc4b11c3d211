// Entry point of the game: reads the command line (CommandLine), finds the
// game directory and works from it, chooses where this run writes
// (GamePaths); with --headless it runs one race without a window
// (HeadlessRunner) and ends. --replay FILE reads the recorded race first (a
// refused file ends the program with its reason); with --headless it is
// checked without a window, else the game starts straight into its playback. Otherwise it holds the game directory's lock
// (InstanceLock), checks that a window can be opened, creates the game
// manager, the console with its three start-up variables, and runs the game
// from the loading state; a quit signal then ends it as "Quit" does.
//
// The terminal gets a few lines only: the version and where the log is, then
// each fatal error with its cause; the engine's own log goes to Ogre.log and
// the console. An engine exception that escapes the game is reported on
// standard error, in the log and in a small message window, and the program
// still ends cleanly.

#include "console/ogreconsole.h"
#include "core/errorwindow.h"
#include "core/gamemanager.h"
#include "core/gamepaths.h"
#include "core/instancelock.h"
#include "core/log.h"
#include "core/quitsignals.h"
#include "core/version.h"
#include "menus/gamescreens.h"
#include "program/commandline.h"
#include "race/tuning.h"
#include "racescreen/playstate.h"
#include "replay/replayfile.h"

#include <Ogre.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <filesystem>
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

namespace
{
    const int CANNOT_RUN = 1;   // exit status when the game cannot start at all

    std::string executablePath(const char* argv0)
    {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::string(argv0) : self.string();
    }

    using DisplayConnection = std::unique_ptr<Display, int (*)(Display*)>;

    // Why no window can be opened, or empty when the X display answers. The
    // connection that asked is kept in `held` while the game runs: an X
    // server with no other client (a virtual one) resets when its last
    // client leaves, and the engine's own connection a moment later would
    // find it resetting.
    std::string displayProblem(DisplayConnection& held)
    {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            return "no X display (DISPLAY is not set)";
        held.reset(XOpenDisplay(nullptr));
        if (!held)
            return std::string("the X display '") + name + "' does not answer";
        return std::string();
    }
}

int main(int argc, char** argv)
{
    CommandLine commandLine;
    if (std::optional<int> status = commandLine.parse(argc, argv, std::cout, std::cerr))
        return *status;

    // Every path of the game is relative to its game directory.
    const std::string working = std::filesystem::current_path().string();
    const std::string executable = executablePath(argv[0]);
    // A report path is the player's, relative to where the command started.
    HeadlessOptions headless = commandLine.getHeadlessOptions();
    if (!headless.reportFile.empty())
        headless.reportFile = std::filesystem::absolute(headless.reportFile).string();
    // A replay is read whole before anything starts: a refused one ends the
    // program with its one reason and changes nothing.
    std::unique_ptr<ReplayFile> replay;
    if (!commandLine.getReplayFile().empty())
    {
        replay.reset(new ReplayFile());
        const std::string reason = replay->load(commandLine.getReplayFile());
        if (!reason.empty())
        {
            std::cerr << "ravelin: cannot replay " << commandLine.getReplayFile() << ": " << reason << std::endl;
            return HeadlessRunner::EXIT_BAD_REPLAY;
        }
    }
    const std::string gameDirectory = GamePaths::findGameDirectory(working, executable);
    if (gameDirectory.empty())
    {
        std::cerr << "ravelin: the game's files (config/resources.cfg) are not in "
                  << GamePaths::candidates(working, executable) << std::endl;
        return CANNOT_RUN;
    }
    std::filesystem::current_path(gameDirectory);
    GamePaths::use(GamePaths::chooseSettingsFolder(configPath), GamePaths::chooseDataFolder("."));
    const std::string settings = std::filesystem::absolute(GamePaths::settingsFolder()).lexically_normal().string();

    // No window, no lock: any number of headless races may run beside the game.
    if (commandLine.isHeadless() && replay)
        return HeadlessRunner::replay(*replay, headless.quiet, GamePaths::settingsFolder() + "headless.log",
                                      std::cout, std::cerr, headless.reportFile);
    if (commandLine.isHeadless())
        return HeadlessRunner::run(headless, GamePaths::settingsFolder() + "headless.log", std::cout, std::cerr);

    InstanceLock lock(GamePaths::settingsFolder() + "ravelin.lock");
    if (lock.heldElsewhere())
    {
        std::cerr << "ravelin: another Ravelin is already running from " << gameDirectory
                  << " (it holds " << settings << "ravelin.lock); close it first" << std::endl;
        return CANNOT_RUN;
    }
    if (!lock.held())
        std::cerr << "ravelin: could not lock " << settings << "ravelin.lock (" << lock.error()
                  << "); running without the lock" << std::endl;

    std::cout << "Ravelin " << Version::NUMBER << ", log in " << settings << "Ogre.log" << std::endl;

    DisplayConnection display(nullptr, XCloseDisplay);
    const std::string noWindow = displayProblem(display);
    if (!noWindow.empty())
    {
        std::cerr << "could not open a window: " << noWindow << std::endl;
        return CANNOT_RUN;
    }

    int status = 0;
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
        if (replay)
            PlayState::getSingletonPtr()->playReplay(std::move(replay));

        // From here a SIGTERM, SIGINT or SIGHUP quits between two frames.
        QuitSignals::install();
        gameManager->start(GameScreens::install(*gameManager));
    }
    catch (const GameManager::Failure& e)
    {
        const std::string description = e.what();
        if (e.windowFailed)
        {
            std::cerr << "could not open a window: " << description << std::endl;
            status = CANNOT_RUN;
        }
        else
            std::cerr << "An exception has occurred!\n" << description << std::endl;
        if (Ogre::LogManager::getSingletonPtr())
            Log::critical("main", "An exception has occurred! " + description);
        if (!e.windowFailed)
            ErrorWindow::show("An exception has occurred!", description);
    }
    catch (const Ogre::Exception& e)
    {
        // Thrown before the engine started (the console's set-up).
        const std::string description = GameManager::describe(e);
        std::cerr << "An exception has occurred!\n" << description << std::endl;
        ErrorWindow::show("An exception has occurred!", description);
    }
    QuitSignals::restore();
    if (console)
        Tuning::removeConsoleItems(*console);
    delete gameManager;
    return status;
}
