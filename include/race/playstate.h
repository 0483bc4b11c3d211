// PlayState: for now a minimal state that does nothing; the main menu and the
// other states can already change to it. Singleton owned by the game manager.
#pragma once

#include "core/gamestate.h"

#include <string>

class PlayState : public GameState
{
public:
    ~PlayState() override;
    static PlayState* getSingletonPtr();

    void enter() override {}
    void exit() override {}
    void pause() override {}
    void resume() override {}
    void update(unsigned long elapsedMilliseconds) override {}

    void keyPressed(const OIS::KeyEvent& event) override {}
    void keyReleased(const OIS::KeyEvent& event) override {}
    void mouseMoved(const OIS::MouseEvent& event) override {}
    void mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id) override {}
    void mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id) override {}

    void setCarName(std::string name);

    unsigned char stage;   // stage of the next race; set by the main menu

private:
    PlayState();

    std::string carName;   // car chosen for the next race
    static PlayState* instance;   // the singleton, null once deleted
};
