// MainMenuState: the first interactive screen. Three buttons over the tray
// backdrop (start a game, configure the video settings, quit) on a main
// screen, and a configuration screen that reuses the same widgets to choose
// the render system and its options; "Apply Changes" restarts the engine
// through the game manager. Carries the console view (grave-accent key).
// Singleton owned by the game manager; everything engine-side is looked up
// or created again on every enter and released on exit.
#pragma once

#include "core/gamestate.h"
#include "console/consoleview.h"
#include "core/singleton.h"

#include <OgreTrays.h>

namespace Ogre
{
    class Root;
    class Camera;
    class SceneManager;
    class Viewport;
    class OverlayManager;
}

class MainMenuState : public Singleton<MainMenuState>, public GameState, public OgreBites::TrayListener
{
public:
    ~MainMenuState() override;

    void enter() override;
    void exit() override;
    void pause() override {}
    void resume() override;   // back from the options: the console key may have changed
    void update(unsigned long elapsedMilliseconds) override;

    void keyPressed(const OIS::KeyEvent& event) override;
    void keyReleased(const OIS::KeyEvent& event) override;
    void mouseMoved(const OIS::MouseEvent& event) override;
    void mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;
    void mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;
    // A gamepad: the d-pad goes from button to button, A clicks.
    void padDirection(int direction) override;
    void padButton(int button, bool pressed) override;

    void buttonHit(OgreBites::Button* button) override;
    void itemSelected(OgreBites::SelectMenu* menu) override;

    // Only the open console changes by itself (its scroll-back follows the log).
    bool animates() const override { return consoleView.isOpen(); }

    const ConsoleView& getConsoleView() const { return consoleView; }

private:
    MainMenuState();
    friend class Singleton<MainMenuState>;

    void showConfigurationScreen();
    void showMainScreen();
    void applyChanges();
    void clearTray(OgreBites::TrayLocation location);

    Ogre::Root*             root;            // engine root of the pass; not owned
    Ogre::Camera*           camera;          // "MenuCamera"; owned by the scene manager
    Ogre::SceneManager*     sceneManager;    // "ST_GENERIC"; not owned
    Ogre::Viewport*         viewport;        // full-window viewport; owned by the window
    OgreBites::TrayManager* trayManager;     // shared trays; owned by the game manager
    OgreBites::SelectMenu*  rendererMenu;    // "RendererMenu"; owned by the tray manager
    Ogre::OverlayManager*   overlayManager;  // overlay manager singleton
    ConsoleView             consoleView;     // console overlays and the typed line
};
