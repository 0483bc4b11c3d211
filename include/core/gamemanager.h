// GameManager: owns the Ogre engine for the length of a run and runs the
// hand-written frame loop over the game-state stack.
//
// start() runs an outer loop of engine passes. Each pass creates the root,
// its overlay system, the window, the "ST_GENERIC" scene manager, the input
// manager, the sound manager, the log listener into the console and the
// shared tray manager, enters the initial state and pumps frames until a
// state requests shutdown; the teardown then releases everything of the pass
// in reverse order. reconfigure() makes the loop run one more pass with a
// different render system. The seven state singletons are fetched every
// pass and deleted by the destructor.
#pragma once

#include <OgreLog.h>
#include <OgreCommon.h>
#include <OIS.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Ogre
{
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

class GameState;
class InputManager;
class SoundManager;
class OgreConsole;

// Directory of the engine's configuration files and log, relative to the
// working directory.
extern std::string configPath;

class GameManager : public OIS::KeyListener, public OIS::MouseListener, public Ogre::LogListener
{
public:
    ~GameManager() override;

    static GameManager* getSingletonPtr();
    // Restores config/Ogre.cfg into the root: false when there is none, its
    // render system is unknown, a value in it is refused or its video mode is
    // no usable window size (one log line each), so the caller falls back to
    // the dialog.
    static bool restoreSavedConfig(Ogre::Root* root);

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

    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel lml, bool maskDebug,
                       const Ogre::String& logName, bool& skipThisMessage) override;

    // ---- for tests and benchmarks, which drive the game in-process
    // Called at the end of every frame-loop iteration, after rendering.
    void setFrameHook(std::function<void()> hook) { frameHook = std::move(hook); }
    const std::vector<GameState*>& getStateStack() const { return stateStack; }
    Ogre::Root*         getRoot() const { return root; }
    Ogre::RenderWindow* getRenderWindow() const { return renderWindow; }
    InputManager*       getInputManager() const { return inputManager; }

private:
    GameManager();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    void setupResources();
    bool configure();
    void runFrameLoop();
    void paceFrame();
    void teardownPass();
    void releasePassObjects();

    Ogre::Root*             root;               // engine root of the current pass; owned
    Ogre::RenderWindow*     renderWindow;       // auto-created window; owned by the root
    InputManager*           inputManager;       // input of the current pass; owned
    SoundManager*           soundManager;       // sound of the current pass; owned
    OgreBites::TrayManager* trayManager;        // widgets shared by all states; owned, one per pass
    Ogre::LogManager*       logManager;         // kept to detach this log listener
    GameState*              loadState;          // the seven state singletons; owned,
    GameState*              playState;          //   deleted by the destructor
    GameState*              mainMenuState;
    GameState*              pauseState;
    GameState*              exitState;
    GameState*              carSelectState;
    GameState*              stageSelectState;
    OgreConsole*            console;            // console singleton; not owned
    bool                    shutdownRequested;  // ends the frame loop after this frame
    bool                    firstRun;           // cleared at the end of every pass
    bool                    restartRequested;   // the outer loop runs while set
    std::string             renderSystemName;   // render system named by the last reconfigure
    std::vector<GameState*> stateStack;         // the last element is the top

    Ogre::OverlaySystem*                    overlaySystem;      // overlays of the pass; owned
    OgreBites::SGTechniqueResolverListener* techniqueResolver;  // shader techniques; owned
    ShaderSchemeListener*                   schemeListener;     // puts viewports on the shader scheme; owned
    std::function<void()>                   frameHook;          // test hook, may be empty
    std::chrono::steady_clock::time_point   nextFrameDue;       // earliest end of the next paced frame
};
