// CarSelectState: choosing the car of a race. For now a minimal screen with
// one "Go Back" button that returns to the main menu.
// Singleton owned by the game manager.
#pragma once

#include "core/gamestate.h"

#include <OgreTrays.h>

namespace Ogre
{
    class Root;
    class Camera;
    class SceneManager;
}

class CarSelectState : public GameState, public OgreBites::TrayListener
{
public:
    ~CarSelectState() override;
    static CarSelectState* getSingletonPtr();

    void enter() override;
    void exit() override;
    void pause() override {}
    void resume() override {}
    void update(unsigned long elapsedMilliseconds) override {}

    void keyPressed(const OIS::KeyEvent& event) override {}
    void keyReleased(const OIS::KeyEvent& event) override {}
    void mouseMoved(const OIS::MouseEvent& event) override;
    void mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;
    void mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;

    void buttonHit(OgreBites::Button* button) override;

private:
    CarSelectState();

    Ogre::Root*             root;           // engine root of the pass; not owned
    Ogre::SceneManager*     sceneManager;   // "ST_GENERIC"; not owned
    Ogre::Camera*           camera;         // "CarSelectCamera"; owned by the scene manager
    OgreBites::TrayManager* trayManager;    // shared trays; owned by the game manager

    static CarSelectState* instance;        // the singleton, null once deleted
};
