#include "core/gamemanager.h"

#include "console/ogreconsole.h"
#include "core/exitstate.h"
#include "core/gamepaths.h"
#include "core/settings.h"
#include "core/gamestate.h"
#include "core/inputmanager.h"
#include "core/log.h"
#include "core/names.h"
#include "core/ownpictures.h"
#include "core/quitsignals.h"
#include "core/shaderschemelistener.h"
#include "core/windowevents.h"

#include <Ogre.h>
#include <OgreOverlaySystem.h>
#include <OgreTrays.h>
#include <OgreWindowEventUtilities.h>
#include <OgreBitesConfigDialog.h>
#include <OgreSGTechniqueResolverListener.h>
#include <OgreRTShaderSystem.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

std::string configPath = "config/";

namespace
{
    const char* const WINDOW_TITLE   = "Team Ravelin Game";
    const int         MAX_WINDOW_SIDE = 16384;   // pixels; larger saved video modes are refused
    const int         MIN_WINDOW_WIDTH  = 800;   // pixels; no menu fits a smaller window
    const int         MIN_WINDOW_HEIGHT = 600;
    const char* const SHADER_CACHE_NAME = "RTShaderLibCache";   // the writable location of resources.cfg
    const char* const TRAY_MANAGER   = "Initial";
    const char* const LISTENER_NAME  = "GameManager";
    using PaceClock = std::chrono::steady_clock;
    PaceClock::duration seconds(double value)
    {
        return std::chrono::duration_cast<PaceClock::duration>(std::chrono::duration<double>(value));
    }
    // A state that limits its frame rate is polled for input 60 times a
    // second. Held screens are drawn only when something changed; animated
    // ones at 60 frames a second while the player uses keys or mouse, 30 once
    // they have been left alone for two seconds, and REST_FRAME after
    // REST_AFTER (a preview nobody watches closely only needs to keep
    // moving). Any input brings 60 back at once.
    const PaceClock::duration PACED_FRAME = seconds(1.0 / 60.0);
    const PaceClock::duration IDLE_FRAME  = seconds(1.0 / 30.0);
    const PaceClock::duration REST_FRAME  = seconds(1.0 / 6.0);   // a quarter of a core at most on a software renderer
    const PaceClock::duration IDLE_AFTER  = std::chrono::seconds(2);
    const PaceClock::duration REST_AFTER  = std::chrono::seconds(5);
    // An animated frame this close to its time is drawn now rather than
    // after one more poll.
    const PaceClock::duration DRAW_SLACK  = std::chrono::milliseconds(1);
    // When the game manager last passed on a key or mouse event. One game
    // manager runs at a time, on the one thread.
    PaceClock::time_point lastInput;
}

GameManager::GameManager()
    : root(nullptr), renderWindow(nullptr), inputManager(nullptr),
      trayManager(nullptr), logManager(nullptr), exitState(nullptr), console(nullptr), passStarted(false),
      shutdownRequested(false), firstRun(true), restartRequested(true),
      overlaySystem(nullptr), techniqueResolver(nullptr), schemeListener(nullptr),
      windowEvents(nullptr), layoutPending(false), redrawPending(true), heldMilliseconds(0),
      engineLog(nullptr)
{
}

GameManager::~GameManager()
{
    // A pass that ended with an exception skipped its teardown; release its
    // engine objects here so nothing of it outlives the game manager.
    if (root)
    {
        stateStack.clear();
        releasePassObjects();
    }
    releaseLog();
    // The states were handed over as singletons; deleting them here ends
    // them, in the order they were handed over.
    for (GameState* state : states)
        delete state;
}

void GameManager::adoptState(GameState* state)
{
    if (state && std::find(states.begin(), states.end(), state) == states.end())
        states.push_back(state);
}

void GameManager::setPassHooks(std::function<void()> begin, std::function<void()> end)
{
    passHooks.begin = std::move(begin);
    passHooks.end = std::move(end);
}

// ------------------------------------------------------------------ passes

std::string GameManager::describe(const Ogre::Exception& e)
{
    // Only the exception's own strings: its file and type names point into
    // the library that threw it, which may be unloaded by now (a render
    // system that fails inside the root's constructor is).
    return e.getDescription() + " (in " + e.getSource() + ")";
}

void GameManager::start(GameState* initialState)
{
    try
    {
        runPasses(initialState);
    }
    catch (const Failure&)
    {
        throw;
    }
    catch (const Ogre::Exception& e)
    {
        throw Failure(false, describe(e));
    }
}

void GameManager::runPasses(GameState* initialState)
{
    while (restartRequested)
    {
        restartRequested = false;

        // The log goes to its file and the console, not to the terminal.
        engineLog = new Ogre::LogManager();
        engineLog->createLog(GamePaths::settingsFolder() + "Ogre.log", true, false, false);
        // Read once the log exists, so a damaged file is reported in it;
        // later passes keep what the options screen changed.
        if (!settingsRead)
        {
            Settings::current().load(Settings::filePath());
            settingsRead = true;
        }
        root = new Ogre::Root("", GamePaths::settingsFolder() + "Ogre.cfg", "");
        std::string failure;
        try
        {
            loadPlugins(configPath + "Plugins.cfg");
        }
        catch (const Ogre::Exception& e)
        {
            // A render system that cannot reach a display fails here. The
            // exception is the plugin's own (its destructor lives in the
            // plugin), so it must be gone before the root unloads the plugin.
            failure = describe(e);
        }
        if (!failure.empty())
        {
            delete root;
            root = nullptr;
            throw Failure(true, failure);
        }
        // The overlay system must exist before any script is parsed.
        overlaySystem = new Ogre::OverlaySystem();

        exitState = ExitState::getSingletonPtr();
        adoptState(exitState);
        console   = OgreConsole::getSingletonPtr();

        setupResources();

        if (!configure())
            OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR,
                        "Error - Couldn't Configure Renderwindow", "Example - Error");

        inputManager = InputManager::getSingletonPtr();
        inputManager->initialise(renderWindow);
        inputManager->addKeyListener(this, LISTENER_NAME);
        inputManager->addMouseListener(this, LISTENER_NAME);
        // Registered only when a pad was found at start; none is no error.
        inputManager->addJoystickListener(this, LISTENER_NAME);
        if (inputManager->getNumOfJoysticks() > 0)
            Log::line("GameManager", std::to_string(inputManager->getNumOfJoysticks()) + " gamepad(s) found, the first " +
                                        inputManager->getJoystick(0)->vendor());

        passStarted = true;   // set first: a begin hook that throws is still ended
        if (passHooks.begin)
            passHooks.begin();

        logManager = Ogre::LogManager::getSingletonPtr();
        logManager->getDefaultLog()->addListener(this);

        trayManager = new OgreBites::TrayManager(TRAY_MANAGER, renderWindow);

        changeState(initialState);

        runFrameLoop();
        teardownPass();
    }
}

void GameManager::loadPlugins(const std::string& path)
{
    // What the root does with a plugin list given to its constructor, done
    // after the root exists, so that a plugin failing to start leaves a
    // whole root (and the plugin still loaded) behind.
    Ogre::ConfigFile file;
    file.load(path);
    std::string folder = file.getSetting("PluginFolder");
    if (folder.empty())
        folder = ".";
    if (folder.back() != '/')
        folder += '/';
    for (const std::string& plugin : file.getMultiSetting("Plugin"))
        root->loadPlugin(folder + plugin);
}

void GameManager::setupResources()
{
    Ogre::ConfigFile file;
    file.load(configPath + "resources.cfg", "\t:=", true);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const auto& section : file.getSettingsBySection())
        for (const auto& entry : section.second)
        {
            std::string location = entry.second;
            // The shader cache is written to: made when missing, and moved to
            // the player's cache folder when the game directory is read-only.
            if (location.size() >= std::strlen(SHADER_CACHE_NAME) &&
                location.compare(location.size() - std::strlen(SHADER_CACHE_NAME), std::string::npos,
                                 SHADER_CACHE_NAME) == 0)
            {
                std::string why;
                location = GamePaths::chooseShaderCache(location, why);
                if (!why.empty())
                    Log::line("GameManager", why);
            }
            groups.addResourceLocation(location, entry.first, section.first, false);
        }
}

std::string GameManager::findUnreadableLine(const std::string& path)
{
    // The engine reads "name=value" lines without trimming them: a name
    // written with spaces around "=" is a name no render system knows, and a
    // line without a separator is skipped, either way without a word.
    std::ifstream in(path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line[0] == '@' || line[0] == '[')
            continue;
        const size_t separator = line.find_first_of("\t:=");
        const char* why = nullptr;
        if (separator == std::string::npos)
            why = "it has no '='";
        else if (separator == 0)
            why = "it has no name before '='";
        else if (line[0] == ' ' || line[separator - 1] == ' ')
            why = "its name has spaces around it";
        if (why)
            return path + " line " + std::to_string(number) + " '" + line.substr(0, 80) + "' is not understood: " + why;
    }
    return std::string();
}

bool GameManager::restoreSavedConfig(Ogre::Root* engineRoot, const std::string& path)
{
    const std::string unreadable = findUnreadableLine(path);
    if (!unreadable.empty())
    {
        Log::line("GameManager", "the saved configuration is not used: " + unreadable);
        return false;
    }
    try
    {
        if (!engineRoot->restoreConfig() || !engineRoot->getRenderSystem())
        {
            Log::line("GameManager", "no saved configuration to restore (no file, or its render system "
                                     "is not available)");
            return false;
        }
    }
    catch (const Ogre::Exception& e)
    {
        // A hand-edited or stale value; the player chooses again.
        Log::line("GameManager", "the saved configuration could not be restored: " + e.getFullDescription());
        return false;
    }

    // The engine takes any text as the video mode and opens a window of
    // whatever it reads out of it, up to 65535 pixels a side: a window that
    // size would need gigabytes of frame buffer.
    Ogre::RenderSystem* renderSystem = engineRoot->getRenderSystem();
    const Ogre::ConfigOptionMap& options = renderSystem->getConfigOptions();
    const Ogre::ConfigOptionMap::const_iterator mode = options.find("Video Mode");
    if (mode != options.end())
    {
        int width = 0, height = 0;
        if (std::sscanf(mode->second.currentValue.c_str(), " %d x %d", &width, &height) != 2 ||
            width < MIN_WINDOW_WIDTH || height < MIN_WINDOW_HEIGHT ||
            width > MAX_WINDOW_SIDE || height > MAX_WINDOW_SIDE)
        {
            Log::line("GameManager", "the saved video mode '" + mode->second.currentValue +
                                     "' is not a usable window size");
            return false;
        }
    }
    return true;
}

bool GameManager::configure()
{
    const bool restored = restoreSavedConfig(root, GamePaths::settingsFolder() + "Ogre.cfg");
    if (!restored)
    {
        try
        {
            if (!root->showConfigDialog(OgreBites::getNativeConfigDialog()))
                return false;
        }
        catch (const Ogre::Exception& e)
        {
            // The dialog starts from the same broken file; run on the first
            // render system's own defaults instead (a window, never full screen).
            Log::line("GameManager", "the configuration dialog failed, using the defaults: " + e.getFullDescription());
            const Ogre::RenderSystemList& renderers = root->getAvailableRenderers();
            if (renderers.empty())
                return false;
            root->setRenderSystem(renderers.front());
            renderers.front()->setConfigOption("Full Screen", "No");
        }
    }

    // A restart pass runs on the render system the player chose. It has to be
    // active before the window exists, or the old one would open it.
    if (!firstRun)
    {
        Ogre::RenderSystem* chosen = root->getRenderSystemByName(renderSystemName);
        if (chosen)
            root->setRenderSystem(chosen);
        else
            Log::line("GameManager", "unknown render system '" + renderSystemName + "', keeping '" +
                root->getRenderSystem()->getName() + "'");
    }

    try
    {
        renderWindow = root->initialise(true, WINDOW_TITLE);
    }
    catch (const Ogre::Exception& e)
    {
        throw Failure(true, describe(e));
    }
    schemeListener = new ShaderSchemeListener();
    renderWindow->addListener(schemeListener);
    windowEvents = new WindowEvents(renderWindow);
    layoutPending = false;

    {
        // The trays' scripts name the engine's sample logo; the game's own
        // is read in its place.
        OwnPictures ownPictures(Names::GAME_GROUP);
        Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup(Names::GAME_GROUP);
    }

    Ogre::SceneManager* sceneManager = root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, Names::SCENE_MANAGER);
    sceneManager->addRenderQueueListener(overlaySystem);
    return true;
}

// Frame loop. One iteration, in this order, is the contract every state
// relies on:
//   1. pump window messages (close and resize are handled by the engine),
//   2. elapsed = whole milliseconds since the previous iteration (the first
//      iteration gets the time since the root's timer started),
//   3. capture input: the buffered OIS events of this frame reach the top
//      state from inside this call,
//   4. update the top state with elapsed,
//   5. render one frame (frame listeners run here, after update),
//   6. in a state that limits its frame rate, sleep out the rest of the frame.
// A state that limits its frame rate and does not animate skips steps 4 and
// 5 while nothing changed (GameState::animates); its next update receives
// the time of the skipped iterations as well.
// A shutdown request from anywhere in the iteration ends the loop after
// step 5 of that same iteration.
void GameManager::runFrameLoop()
{
    unsigned long last = 0;
    shutdownRequested = false;
    redrawPending = true;
    heldMilliseconds = 0;
    lastInput = PaceClock::now();   // a new pass counts as the player's doing
    while (!shutdownRequested)
    {
        OgreBites::WindowEventUtilities::messagePump();
        if (renderWindow->isClosed())
        {
            // Nothing left to draw into or read input from.
            shutdownRequested = true;
            break;
        }
        handleWindowEvents();

        unsigned long now = root->getTimer()->getMilliseconds();
        unsigned long elapsed = now - last;
        last = now;

        inputManager->capture();
        const PaceClock::time_point started = PaceClock::now();
        if (frameWanted(started))
        {
            // Cleared first: what this frame's update and rendering change
            // asks for the next one.
            redrawPending = false;
            stateStack.back()->update(heldMilliseconds + elapsed);
            heldMilliseconds = 0;
            root->renderOneFrame();
            const PaceClock::duration period = started - lastInput > REST_AFTER ? REST_FRAME
                                             : started - lastInput > IDLE_AFTER ? IDLE_FRAME
                                             : PACED_FRAME;
            nextDrawDue = started + period;
            // The overlays learn the new size while drawing; the trays are laid
            // out again once they know it.
            if (layoutPending && !shutdownRequested)
                layOutForWindowSize();
        }
        else
            heldMilliseconds += elapsed;

        if (frameHook)
            frameHook();
        paceFrame();
    }
}

// The window manager's close button, and a quit signal, end the game as
// "Quit" does: the exit state ends the loop, and the pass's teardown saves
// the configuration and exits every state.
void GameManager::handleWindowEvents()
{
    const WindowEvents::Pending pending = windowEvents->poll();
    if (pending.resized)
        layoutPending = true;
    // The window's picture may be gone; a held screen draws it again.
    if (pending.resized || pending.exposed)
        redrawPending = true;
    if (pending.close && !shutdownRequested)
    {
        Log::line("GameManager", "the window was closed: quitting");
        changeState(exitState);
    }
    // A quit signal (see QuitSignals) is a close request from outside the window.
    if (const int signal = QuitSignals::take())
        if (!shutdownRequested)
        {
            Log::line("GameManager", std::string(QuitSignals::name(signal)) + " received: quitting");
            changeState(exitState);
        }
}

void GameManager::layOutForWindowSize()
{
    layoutPending = false;
    redrawPending = true;
    const unsigned int width = renderWindow->getWidth();
    const unsigned int height = renderWindow->getHeight();
    for (unsigned short i = 0; i < renderWindow->getNumViewports(); ++i)
    {
        Ogre::Viewport* viewport = renderWindow->getViewport(i);
        if (viewport->getCamera() && viewport->getActualHeight() > 0)
            viewport->getCamera()->setAspectRatio(Ogre::Real(viewport->getActualWidth()) /
                                                  Ogre::Real(viewport->getActualHeight()));
    }
    inputManager->setWindowExtents(static_cast<int>(width), static_cast<int>(height));
    trayManager->adjustTrays();
    for (GameState* state : stateStack)
        state->windowResized(width, height);
    Log::line("GameManager", "window resized to " + std::to_string(width) + " x " + std::to_string(height) +
                             "; laid out again");
}

// Whether this iteration updates and draws the top state: always in the race
// (and every state that does not limit its frame rate), after any change,
// and in an animated screen when its next frame is due.
bool GameManager::frameWanted(PaceClock::time_point now) const
{
    const GameState* top = stateStack.back();
    if (redrawPending || !top->limitsFrameRate())
        return true;
    return top->animates() && now + DRAW_SLACK >= nextDrawDue;
}

// Menus wait for the player: drawing them more than 60 times a second only
// burns the processor. Input is polled at a steady 60 Hz, and an animated
// screen wakes the loop early when its frame is due; an iteration that ran
// late starts the count afresh rather than being followed by a burst.
void GameManager::paceFrame()
{
    if (shutdownRequested || stateStack.empty() || !stateStack.back()->limitsFrameRate())
    {
        nextFrameDue = PaceClock::time_point();
        return;
    }
    const PaceClock::time_point now = PaceClock::now();
    // Input after a quiet spell: the next poll is due no later than a frame
    // from now.
    if (nextFrameDue > now + PACED_FRAME)
        nextFrameDue = now + PACED_FRAME;
    PaceClock::time_point wake = nextFrameDue;
    if (!redrawPending && stateStack.back()->animates() && nextDrawDue < wake)
        wake = nextDrawDue;
    if (now < wake)
    {
        std::this_thread::sleep_until(wake);
        nextFrameDue = wake + PACED_FRAME;
    }
    else
        nextFrameDue = now + PACED_FRAME;
}

void GameManager::teardownPass()
{
    // A settings file that cannot be written costs the player the choice,
    // not the game.
    try
    {
        root->saveConfig();
    }
    catch (const Ogre::Exception& e)
    {
        Log::critical("GameManager", "the settings could not be saved: " + e.getDescription());
    }
    while (!stateStack.empty())
    {
        stateStack.back()->exit();
        stateStack.pop_back();
    }
    releasePassObjects();
    releaseLog();
    firstRun = false;
}

// Releases the engine objects of the current pass in reverse order of
// creation; everything that lives in the root goes before the root.
void GameManager::releasePassObjects()
{
    delete inputManager;
    inputManager = nullptr;

    if (logManager)
    {
        logManager->getDefaultLog()->removeListener(this);
        logManager = nullptr;
    }

    if (passStarted && passHooks.end)
        passHooks.end();
    passStarted = false;

    delete trayManager;
    trayManager = nullptr;

    if (Ogre::RTShader::ShaderGenerator::getSingletonPtr())
    {
        if (techniqueResolver)
            Ogre::MaterialManager::getSingleton().removeListener(techniqueResolver);
        Ogre::RTShader::ShaderGenerator::destroy();
    }
    delete techniqueResolver;
    techniqueResolver = nullptr;

    delete windowEvents;
    windowEvents = nullptr;

    if (renderWindow && schemeListener)
        renderWindow->removeListener(schemeListener);
    delete schemeListener;
    schemeListener = nullptr;

    if (root->hasSceneManager(Names::SCENE_MANAGER))
        root->getSceneManager(Names::SCENE_MANAGER)->removeRenderQueueListener(overlaySystem);
    delete overlaySystem;
    overlaySystem = nullptr;

    delete root;
    root = nullptr;
    renderWindow = nullptr;
}

void GameManager::releaseLog()
{
    delete engineLog;
    engineLog = nullptr;
}

// ------------------------------------------------------------------ stack

void GameManager::changeState(GameState* state)
{
    // The new top is drawn at once, and counts its time from now.
    redrawPending = true;
    heldMilliseconds = 0;
    if (!stateStack.empty())
    {
        stateStack.back()->exit();
        stateStack.pop_back();
    }
    stateStack.push_back(state);
    stateStack.back()->enter();
}

void GameManager::pushState(GameState* state)
{
    // The new top is drawn at once, and counts its time from now.
    redrawPending = true;
    heldMilliseconds = 0;
    if (!stateStack.empty())
        stateStack.back()->pause();
    stateStack.push_back(state);
    stateStack.back()->enter();
}

void GameManager::popState()
{
    // The new top is drawn at once, and counts its time from now.
    redrawPending = true;
    heldMilliseconds = 0;
    if (!stateStack.empty())
    {
        stateStack.back()->exit();
        stateStack.pop_back();
    }
    if (!stateStack.empty())
        stateStack.back()->resume();
}

void GameManager::requestShutdown()
{
    shutdownRequested = true;
}

void GameManager::reconfigure(const std::string& name, const Ogre::NameValuePairList& options)
{
    renderSystemName = name;
    Ogre::RenderSystem* renderSystem = root->getRenderSystemByName(name);
    if (renderSystem)
    {
        for (const auto& option : options)
            renderSystem->setConfigOption(option.first, option.second);
    }
    else
    {
        Log::line("GameManager", "reconfigure: unknown render system '" + name + "'");
    }
    restartRequested = true;
    changeState(exitState);
}

OgreBites::TrayManager* GameManager::getTrayManager()
{
    return trayManager;
}

void GameManager::initialiseShaderSystem()
{
    if (!Ogre::RTShader::ShaderGenerator::initialize())
        OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR,
                    "the real-time shader system could not be initialised", "GameManager::initialiseShaderSystem");
    if (!techniqueResolver)
    {
        techniqueResolver = new OgreBites::SGTechniqueResolverListener(
            Ogre::RTShader::ShaderGenerator::getSingletonPtr());
        Ogre::MaterialManager::getSingleton().addListener(techniqueResolver);
    }
}

// ------------------------------------------------------------------ input and log

bool GameManager::keyPressed(const OIS::KeyEvent& e)
{
    lastInput = PaceClock::now();
    redrawPending = true;
    stateStack.back()->keyPressed(e);
    return true;
}

bool GameManager::keyReleased(const OIS::KeyEvent& e)
{
    lastInput = PaceClock::now();
    redrawPending = true;
    stateStack.back()->keyReleased(e);
    return true;
}

bool GameManager::buttonPressed(const OIS::JoyStickEvent& e, int button)
{
    lastInput = PaceClock::now();
    redrawPending = true;
    stateStack.back()->padButton(button, true);
    return true;
}

bool GameManager::buttonReleased(const OIS::JoyStickEvent& e, int button)
{
    lastInput = PaceClock::now();
    redrawPending = true;
    stateStack.back()->padButton(button, false);
    return true;
}

bool GameManager::axisMoved(const OIS::JoyStickEvent& e, int axis)
{
    if (axis < 0 || static_cast<size_t>(axis) >= e.state.mAxes.size())
        return true;
    lastInput = PaceClock::now();
    redrawPending = true;
    stateStack.back()->padAxisMoved(axis, e.state.mAxes[static_cast<size_t>(axis)].abs);
    return true;
}

bool GameManager::povMoved(const OIS::JoyStickEvent& e, int pov)
{
    if (pov < 0 || pov >= 4)
        return true;
    lastInput = PaceClock::now();
    redrawPending = true;
    stateStack.back()->padDirection(e.state.mPOV[pov].direction);
    return true;
}

bool GameManager::mouseMoved(const OIS::MouseEvent& e)
{
    lastInput = PaceClock::now();
    redrawPending = true;
    stateStack.back()->mouseMoved(e);
    return true;
}

bool GameManager::mousePressed(const OIS::MouseEvent& e, OIS::MouseButtonID id)
{
    lastInput = PaceClock::now();
    redrawPending = true;
    stateStack.back()->mousePressed(e, id);
    return true;
}

bool GameManager::mouseReleased(const OIS::MouseEvent& e, OIS::MouseButtonID id)
{
    lastInput = PaceClock::now();
    redrawPending = true;
    stateStack.back()->mouseReleased(e, id);
    return true;
}

void GameManager::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel lml, bool maskDebug,
                                const Ogre::String& logName, bool& skipThisMessage)
{
    if (console)
        console->print(logName + ": " + message);
}
