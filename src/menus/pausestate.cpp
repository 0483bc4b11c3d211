#include "menus/pausestate.h"

#include "core/gamemanager.h"
#include "core/log.h"
#include "core/trayinput.h"
#include "menus/mainmenustate.h"
#include "menus/optionsstate.h"
#include "racescreen/playstate.h"

#include <Ogre.h>

PauseState::PauseState()
    : root(nullptr), trayManager(nullptr)
{
}

PauseState::~PauseState()
{
}

void PauseState::enter()
{
    root = Ogre::Root::getSingletonPtr();
    trayManager = GameManager::getSingletonPtr()->getTrayManager();
    trayManager->setListener(this);

    // The backdrop keeps the bands the menus gave it and is drawn over the
    // paused race; the cursor stays as the race left it.
    trayManager->showBackdrop();
    trayManager->createSeparator(OgreBites::TL_CENTER, "LogoSep");
    trayManager->createButton(OgreBites::TL_CENTER, "Resume", "Resume Game");
    trayManager->createButton(OgreBites::TL_CENTER, "Quit", "Quit to Main Menu");
    // The options and the restart have a tray of their own, away from the
    // menu's widgets; Options keeps the bottom.
    restartable = PlayState::getSingletonPtr()->canRestart();
    if (restartable)
        trayManager->createButton(OgreBites::TL_BOTTOMRIGHT, "Restart", "Restart race");
    trayManager->createButton(OgreBites::TL_BOTTOMRIGHT, "Options", "Options");
    Log::line("PauseState", "race paused");
}

void PauseState::exit()
{
    trayManager->hideBackdrop();
    trayManager->destroyWidget("LogoSep");
    trayManager->destroyWidget("Resume");
    trayManager->destroyWidget("Quit");
    trayManager->destroyWidget("Options");
    if (restartable)
        trayManager->destroyWidget("Restart");
    // The race makes itself the listener again in its resume().
    trayManager->setListener(nullptr);
}

void PauseState::keyReleased(const OIS::KeyEvent& event)
{
    if (event.key == OIS::KC_SPACE)
        popState();
    else if (event.key == OIS::KC_ESCAPE)
        quitToMainMenu();
}

void PauseState::padButton(int button, bool pressed)
{
    // Start, which paused the race, resumes it; A clicks where the cursor is.
    if (button == PAD_START && !pressed)
        popState();
    else if (button == TrayInput::PAD_A && !pressed)
        TrayInput::padClick(trayManager);
}

void PauseState::mouseMoved(const OIS::MouseEvent& event)
{
    TrayInput::mouseMoved(trayManager, event);
}

void PauseState::mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    TrayInput::mousePressed(trayManager, event, id);
}

void PauseState::mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    TrayInput::mouseReleased(trayManager, event, id);
}

void PauseState::buttonHit(OgreBites::Button* button)
{
    if (button->getName() == "Resume")
        popState();
    else if (button->getName() == "Options")
        pushState(OptionsState::getSingletonPtr());
    else if (button->getName() == "Restart")
    {
        popState();
        PlayState::getSingletonPtr()->restartRace();
    }
    else
        quitToMainMenu();
}

void PauseState::quitToMainMenu()
{
    popState();
    changeState(MainMenuState::getSingletonPtr());
}

void PauseState::padDirection(int direction)
{
    TrayInput::padStep(trayManager, direction);
}
