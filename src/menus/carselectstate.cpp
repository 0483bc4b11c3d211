#include "menus/carselectstate.h"

#include "core/gamemanager.h"
#include "core/trayinput.h"
#include "menus/mainmenustate.h"

#include <Ogre.h>

CarSelectState* CarSelectState::instance = nullptr;

CarSelectState::CarSelectState()
    : root(nullptr), sceneManager(nullptr), camera(nullptr), trayManager(nullptr)
{
}

CarSelectState::~CarSelectState()
{
    if (instance == this)
        instance = nullptr;
}

CarSelectState* CarSelectState::getSingletonPtr()
{
    if (!instance)
        instance = new CarSelectState();
    return instance;
}

void CarSelectState::enter()
{
    root = Ogre::Root::getSingletonPtr();
    sceneManager = root->getSceneManager("ST_GENERIC");
    camera = sceneManager->createCamera("CarSelectCamera");
    root->getAutoCreatedWindow()->addViewport(camera, 0, 0, 0, 1, 1);

    trayManager = GameManager::getSingletonPtr()->getTrayManager();
    trayManager->setListener(this);
    trayManager->showBackdrop("SdkTrays/Bands");
    trayManager->showCursor();
    trayManager->createButton(OgreBites::TL_CENTER, "Back", "Go Back");
}

void CarSelectState::exit()
{
    trayManager->setListener(nullptr);
    trayManager->hideBackdrop();
    trayManager->hideCursor();
    trayManager->destroyAllWidgets();
    sceneManager->getRootSceneNode()->removeAndDestroyAllChildren();
    sceneManager->destroyAllCameras();
    root->getAutoCreatedWindow()->removeAllViewports();
    camera = nullptr;
}

void CarSelectState::mouseMoved(const OIS::MouseEvent& event)
{
    TrayInput::mouseMoved(trayManager, event);
}

void CarSelectState::mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    TrayInput::mousePressed(trayManager, event, id);
}

void CarSelectState::mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    TrayInput::mouseReleased(trayManager, event, id);
}

void CarSelectState::buttonHit(OgreBites::Button* button)
{
    if (button->getName() == "Back")
        changeState(MainMenuState::getSingletonPtr());
}
