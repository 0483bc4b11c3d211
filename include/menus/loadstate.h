// LoadState: the first state of every engine pass. Its enter shows the tray
// backdrop, prepares the real-time shader system (cache path and material
// group), creates the "CarModel" material that car selection copies, and
// changes on to the main menu before the first frame. The resource groups
// other than the game's own are initialised when first needed
// (initialiseRemainingGroups). Singleton owned by the game manager.
#pragma once

#include "core/gamestate.h"
#include "core/singleton.h"

#include <string>

namespace Ogre
{
    class Root;
    class Camera;
    class SceneManager;
    class Viewport;
}
namespace OgreBites { class TrayManager; }

class LoadState : public Singleton<LoadState>, public GameState
{
public:
    ~LoadState() override;

    void enter() override;
    void exit() override;
    void pause() override {}
    void resume() override {}
    void update(unsigned long elapsedMilliseconds) override {}

    void keyPressed(const OIS::KeyEvent& event) override {}
    void keyReleased(const OIS::KeyEvent& event) override;
    void mouseMoved(const OIS::MouseEvent& event) override {}
    void mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id) override {}
    void mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;

    // The shader cache path: the first resource location, in group order and
    // then location order, whose archive name contains "RTShaderLib",
    // followed by "/"; empty when there is none.
    static std::string findShaderCachePath();

    // Initialises every resource group "resources.cfg" declared that is not
    // initialised yet (the cars, the stage, effects and sounds); car selection
    // and a replay call it before they load anything of a race.
    static void initialiseRemainingGroups();

private:
    LoadState();
    friend class Singleton<LoadState>;

    Ogre::Root*             root;           // engine root of the pass; not owned
    Ogre::Camera*           camera;         // "LoadCamera"; owned by the scene manager
    Ogre::SceneManager*     sceneManager;   // "ST_GENERIC"; not owned
    Ogre::Viewport*         viewport;       // full-window viewport; owned by the window
    OgreBites::TrayManager* trayManager;    // shared trays; owned by the game manager
};
