// Fuzzes the car scene loader (CarLoader) on an engine root without a
// render system, the file coming from a resource group on a scratch folder.
#include <OgreException.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>

#include "fuzzsupport.h"
#include "physics/physics.h"
#include "race/car.h"
#include "scene/carloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ogre::SceneManager* sceneManager = fuzz::sceneRoot();
    fuzz::writeSceneFile("fuzz.car", data, size);

    Physics* physics = Physics::getSingletonPtr();
    physics->initWorld(sceneManager);
    {
        Car car("userCar1");
        Ogre::SceneNode* super = sceneManager->getRootSceneNode()->createChildSceneNode("userCar1_SUPERNODE");
        Ogre::CarLoader loader;
        try
        {
            loader.parseDotScene(&car, 0, "fuzz.car", fuzz::SCENE_GROUP, sceneManager, super);
        }
        catch (const Ogre::Exception&)
        {
            // Lights and cameras are not protected: an engine exception
            // travels to the caller, as in the game.
        }
    }
    delete physics;
    fuzz::clearScene(sceneManager);
    return 0;
}
