/*
 * On entry it looks up the root and the shared scene manager, clears the scene's nodes, its
 * cameras and the window's viewports, and asks the game to shut down.
 */
#include "core/exitstate.h"

#include "core/names.h"

#include <Ogre.h>

ExitState::ExitState()
    : root(nullptr), sceneManager(nullptr), viewport(nullptr)
{
}

ExitState::~ExitState()
{
}

void ExitState::enter()
{
    root = Ogre::Root::getSingletonPtr();
    sceneManager = root->getSceneManager(Names::SCENE_MANAGER);
    viewport = root->getAutoCreatedWindow()->addViewport(nullptr, 0, 0, 0, 1, 1);
    exit();
    requestShutdown();
}

void ExitState::exit()
{
    sceneManager->getRootSceneNode()->removeAndDestroyAllChildren();
    sceneManager->destroyAllCameras();
    root->getAutoCreatedWindow()->removeAllViewports();
    viewport = nullptr;
}
