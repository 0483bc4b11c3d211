/*
 * Prepares the stage-selection screen. enter() creates its camera on the shared scene manager and
 * a viewport covering the window. It also caches the tray, sound and input managers; each pointer
 * stays null from construction until enter() runs.
 */
#include "menus/stageselectstate.h"

#include "audio/soundmanager.h"
#include "core/gamemanager.h"
#include "core/inputmanager.h"
#include "core/names.h"

#include <Ogre.h>

StageSelectState::StageSelectState()
    : root(nullptr), camera(nullptr), viewport(nullptr), sceneManager(nullptr),
      trayManager(nullptr), soundManager(nullptr), inputManager(nullptr)
{
}

StageSelectState::~StageSelectState()
{
}

void StageSelectState::enter()
{
    root = Ogre::Root::getSingletonPtr();
    sceneManager = root->getSceneManager(Names::SCENE_MANAGER);
    camera = sceneManager->createCamera("StageSelectCamera");
    // Z-order 0, left 0, top 0, width 1, height 1: the viewport fills the whole window.
    viewport = root->getAutoCreatedWindow()->addViewport(camera, 0, 0, 0, 1, 1);

    trayManager = GameManager::getSingletonPtr()->getTrayManager();
    soundManager = SoundManager::getSingletonPtr();
    inputManager = InputManager::getSingletonPtr();
}
