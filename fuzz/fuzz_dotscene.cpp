// Fuzzes the track scene loader (DotSceneLoader) on an engine root without
// a render system, the file coming from a resource group on a scratch folder.
#include <OgreException.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>

#include "fuzzsupport.h"
#include "physics/physics.h"
#include "scene/dotsceneloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ogre::SceneManager* sceneManager = fuzz::sceneRoot();
    fuzz::writeSceneFile("fuzz.scene", data, size);

    Physics* physics = Physics::getSingletonPtr();
    physics->initWorld(sceneManager);
    {
        Ogre::DotSceneLoader loader;
        try
        {
            loader.parseDotScene(true, "fuzz.scene", fuzz::SCENE_GROUP, sceneManager);
        }
        catch (const Ogre::Exception&)
        {
            // Lights and cameras are not protected: an engine exception
            // travels to the caller, as in the game.
        }
    }
    delete physics;   // bodies first: they move scene nodes
    fuzz::clearScene(sceneManager);
    return 0;
}
