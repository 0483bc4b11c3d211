// PauseState: the small menu over a running race. The race pushes it on
// Escape and stays below it, paused, with its scene in place; "Resume Game"
// (or Space) pops back to the race, "Quit to Main Menu" (or Escape) pops and
// then changes to the main menu, so the race always gets resume() before
// exit(). Holds nothing between visits: every enter creates the three
// widgets, every exit destroys them. Singleton owned by the game manager.
#pragma once

#include "core/gamestate.h"
#include "core/singleton.h"

#include <OgreTrays.h>

namespace Ogre { class Root; }

class PauseState : public Singleton<PauseState>, public GameState, public OgreBites::TrayListener
{
public:
    ~PauseState() override;

    void enter() override;
    void exit() override;
    void pause() override {}
    void resume() override {}
    void update(unsigned long elapsedMilliseconds) override {}

    void keyPressed(const OIS::KeyEvent& event) override {}
    void keyReleased(const OIS::KeyEvent& event) override;
    void mouseMoved(const OIS::MouseEvent& event) override;
    void mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;
    void mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;
    // A gamepad: the d-pad goes from button to button, A clicks.
    void padDirection(int direction) override;

    void padButton(int button, bool pressed) override;
    void buttonHit(OgreBites::Button* button) override;

    static const int PAD_START = 7;   // a gamepad's Start button

    // The paused race is drawn once under the menu and then held.
    bool animates() const override { return false; }

private:
    PauseState();
    friend class Singleton<PauseState>;

    // Back to the main menu: the pop resumes the race, the change exits it.
    void quitToMainMenu();

    Ogre::Root*             root;          // engine root of the pass; not owned
    OgreBites::TrayManager* trayManager;   // shared trays; owned by the game manager
    bool                    restartable = false;   // "Restart race" is offered (not over a replay)
};
