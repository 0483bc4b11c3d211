// GameManager: owns the Ogre engine for the length of a run and runs the
// hand-written frame loop over the game-state stack.
//
// start() runs an outer loop of engine passes. Each pass creates the root,
// its overlay system, the window, the "ST_GENERIC" scene manager, the input
// manager, what the pass hooks make (the sound manager), the log listener
// into the console and the shared tray manager, enters the initial state and
// pumps frames until a state requests shutdown; the teardown then releases
// everything of the pass in reverse order. reconfigure() makes the loop run
// one more pass with a different render system. The states are handed over
// by the layer above (adoptState) and deleted by the destructor.
#pragma once

#include "core/singleton.h"
#include <OgreLog.h>
#include <OgreCommon.h>
#include <OIS.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Ogre
{
    class Exception;
    class Root;
    class RenderWindow;
    class OverlaySystem;
    class LogManager;
}
namespace OgreBites
{
    class TrayManager;
    class SGTechniqueResolverListener;
}
class ShaderSchemeListener;
class WindowEvents;

class GameState;
class InputManager;
class OgreConsole;

// Directory of the engine's plugin and resource lists, relative to the
// working directory (the saved settings and the log: GamePaths).
extern std::string configPath;

class GameManager : public Singleton<GameManager>, public OIS::KeyListener, public OIS::MouseListener,
                    public OIS::JoyStickListener, public Ogre::LogListener
{
public:
    ~GameManager() override;

    // What ends a run early, as start() throws it: the engine's text is
    // copied before the library that threw it can be unloaded, so the
    // handler may read it after the engine is gone.
    class Failure : public std::runtime_error
    {
    public:
        Failure(bool window, const std::string& description)
            : std::runtime_error(description), windowFailed(window) {}
        // True when no window could be opened (no display, no usable GL).
        bool windowFailed;
    };

    // Restores the saved Ogre.cfg (at `path`, which the root was made with)
    // into the root: false when there is none, a line of it is not
    // understood, its render system is unknown, a value in it is refused or
    // its video mode is no usable window size (800 x 600 up to 16384 a side;
    // one log line each), so the caller falls back to the dialog.
    static bool restoreSavedConfig(Ogre::Root* root, const std::string& path);
    // The first line of a saved engine configuration that the engine would
    // misread or skip, as "<path> line N '<text>' is not understood: <why>";
    // empty when every line reads.
    static std::string findUnreadableLine(const std::string& path);
    // An engine exception's text from its own strings only (safe after the
    // library that threw it is unloaded).
    static std::string describe(const Ogre::Exception& e);

    // The game's screens are made above this layer and handed over here:
    // the manager owns each state it adopts (once, however often adopted)
    // and deletes them with itself, in the order they came. The exit state
    // is its own.
    void adoptState(GameState* state);
    // What lives for one engine pass beside the engine's own objects (the
    // sound): `begin` runs once the window and input of a pass exist, `end`
    // as the pass's objects are released (after the states have exited,
    // before the trays and the engine go). Either may be empty.
    void setPassHooks(std::function<void()> begin, std::function<void()> end);

    // Runs the game. Throws Failure for an engine error that ends it.
    void start(GameState* initialState);

    void changeState(GameState* state);
    void pushState(GameState* state);
    void popState();
    void requestShutdown();

    void reconfigure(const std::string& renderSystemName, const Ogre::NameValuePairList& options);

    OgreBites::TrayManager* getTrayManager();

    // Starts the real-time shader system of the current pass and lets it
    // serve every viewport of the window (the loading state calls this).
    void initialiseShaderSystem();

    bool keyPressed(const OIS::KeyEvent& e) override;
    bool keyReleased(const OIS::KeyEvent& e) override;
    bool mouseMoved(const OIS::MouseEvent& e) override;
    bool mousePressed(const OIS::MouseEvent& e, OIS::MouseButtonID id) override;
    bool mouseReleased(const OIS::MouseEvent& e, OIS::MouseButtonID id) override;
    // A gamepad's events, passed to the top state as its pad operations.
    bool buttonPressed(const OIS::JoyStickEvent& e, int button) override;
    bool buttonReleased(const OIS::JoyStickEvent& e, int button) override;
    bool axisMoved(const OIS::JoyStickEvent& e, int axis) override;
    bool povMoved(const OIS::JoyStickEvent& e, int pov) override;

    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel lml, bool maskDebug,
                       const Ogre::String& logName, bool& skipThisMessage) override;

    // ---- for tests and benchmarks, which drive the game in-process
    // Called at the end of every frame-loop iteration, after rendering (or
    // after the input poll of an iteration that held the screen; the root's
    // frame number tells the frames actually drawn).
    void setFrameHook(std::function<void()> hook) { frameHook = std::move(hook); }
    // Draws the next iteration even where the top state holds its picture
    // (a paused race whose scene a test or benchmark changed).
    void requestRedraw() { redrawPending = true; }
    const std::vector<GameState*>& getStateStack() const { return stateStack; }
    Ogre::Root*         getRoot() const { return root; }
    Ogre::RenderWindow* getRenderWindow() const { return renderWindow; }
    InputManager*       getInputManager() const { return inputManager; }

private:
    GameManager();
    friend class Singleton<GameManager>;

    void runPasses(GameState* initialState);
    void loadPlugins(const std::string& path);   // the engine plugins listed in `path`
    void setupResources();
    bool configure();
    void runFrameLoop();
    bool frameWanted(std::chrono::steady_clock::time_point now) const;
    void paceFrame();
    void teardownPass();
    void handleWindowEvents();
    void layOutForWindowSize();
    void releasePassObjects();
    void releaseLog();

    Ogre::Root*             root;               // engine root of the current pass; owned
    Ogre::RenderWindow*     renderWindow;       // auto-created window; owned by the root
    InputManager*           inputManager;       // input of the current pass; owned
    OgreBites::TrayManager* trayManager;        // widgets shared by all states; owned, one per pass
    Ogre::LogManager*       logManager;         // kept to detach this log listener
    std::vector<GameState*> states;             // every adopted state singleton; owned
    GameState*              exitState;          // the exit state, one of `states`
    OgreConsole*            console;            // console singleton; not owned
    struct
    {
        std::function<void()> begin;
        std::function<void()> end;
    }                       passHooks;          // per-pass services of the game's screens
    bool                    passStarted;        // the current pass ran passHooks.begin
    bool                    shutdownRequested;  // ends the frame loop after this frame
    bool                    firstRun;           // cleared at the end of every pass
    bool                    restartRequested;   // the outer loop runs while set
    bool                    settingsRead = false;   // the player's settings file was read (once a run)
    std::string             renderSystemName;   // render system named by the last reconfigure
    std::vector<GameState*> stateStack;         // the last element is the top

    Ogre::OverlaySystem*                    overlaySystem;      // overlays of the pass; owned
    OgreBites::SGTechniqueResolverListener* techniqueResolver;  // shader techniques; owned
    ShaderSchemeListener*                   schemeListener;     // puts viewports on the shader scheme; owned
    WindowEvents*                           windowEvents;       // close and resize of the window; owned, one per pass
    bool                                    layoutPending;      // resized: lay out after the next frame
    std::function<void()>                   frameHook;          // test hook, may be empty
    std::chrono::steady_clock::time_point   nextFrameDue;       // earliest end of the next paced frame
    std::chrono::steady_clock::time_point   nextDrawDue;        // when an animated screen is drawn next
    bool                                    redrawPending;      // something on screen changed: draw
    unsigned long                           heldMilliseconds;   // time of held iterations since the last update
    Ogre::LogManager*                       engineLog;          // log of the pass (file and console only);
                                                                //   owned, made before the root, freed after it
};
