// StageSelectState: the state for choosing the stage of a race. No state
// changes to it (the main menu fixes the stage); were it entered, it would
// show the empty scene through its own camera and ignore all input.
// Singleton owned by the game manager.
#pragma once

#include "core/gamestate.h"
#include "core/singleton.h"

namespace Ogre
{
    class Root;
    class Camera;
    class SceneManager;
    class Viewport;
}
namespace OgreBites { class TrayManager; }
class SoundManager;
class InputManager;

class StageSelectState : public Singleton<StageSelectState>, public GameState
{
public:
    ~StageSelectState() override;

    void enter() override;
    void exit() override {}
    void pause() override {}
    void resume() override {}
    void update(unsigned long elapsedMilliseconds) override {}

    void keyPressed(const OIS::KeyEvent& event) override {}
    void keyReleased(const OIS::KeyEvent& event) override {}
    void mouseMoved(const OIS::MouseEvent& event) override {}
    void mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id) override {}
    void mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id) override {}

private:
    StageSelectState();
    friend class Singleton<StageSelectState>;

    Ogre::Root*             root;           // engine root of the pass; not owned
    Ogre::Camera*           camera;         // "StageSelectCamera"; owned by the scene manager
    Ogre::Viewport*         viewport;       // full-window viewport; owned by the window
    Ogre::SceneManager*     sceneManager;   // "ST_GENERIC"; not owned
    OgreBites::TrayManager* trayManager;    // shared trays; owned by the game manager
    SoundManager*           soundManager;   // sound singleton; not owned
    InputManager*           inputManager;   // input singleton; not owned
};
