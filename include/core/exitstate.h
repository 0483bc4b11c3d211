// ExitState: the state whose only job is to end the frame loop. Entering it
// leaves an empty scene and a window without viewports and requests
// shutdown; the game manager's teardown then ends the program or, after a
// reconfigure, restarts the engine. Singleton owned by the game manager.
#pragma once

#include "core/gamestate.h"
#include "core/singleton.h"

namespace Ogre
{
    class Root;
    class SceneManager;
    class Viewport;
}

class ExitState : public Singleton<ExitState>, public GameState
{
public:
    ~ExitState() override;

    void enter() override;
    void exit() override;
    void pause() override {}
    void resume() override {}
    void update(unsigned long elapsedMilliseconds) override {}

    void keyPressed(const OIS::KeyEvent& event) override {}
    void keyReleased(const OIS::KeyEvent& event) override {}
    void mouseMoved(const OIS::MouseEvent& event) override {}
    void mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id) override {}
    void mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id) override {}

private:
    ExitState();
    friend class Singleton<ExitState>;

    Ogre::Root*         root;           // engine root of the pass; not owned
    Ogre::SceneManager* sceneManager;   // "ST_GENERIC"; not owned
    Ogre::Viewport*     viewport;       // camera-less viewport; owned by the window
};
