/*
 * Keeps one headless Ogre engine for the whole test program. sceneManager builds it on the first
 * call and returns the cached scene manager after that. A gtest global environment calls shutdown
 * after the last test, which drops both, so a later call would build them anew. addBoxCar
 * assembles a car from Ogre's prefab cube and spheres, with properties read from a file that it
 * writes and then deletes.
 */
#include "headlessrace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include <Ogre.h>
#include <memory>

#include "core/headlessengine.h"

#include "physics/physics.h"
#include "race/bulletcontroller.h"
#include "scene/carloader.h"
#include "race/car.h"
#include "race/carcontroller.h"
#include "race/objectmanager.h"
#include "race/trackdata.h"
#include "race/usercarbehavior.h"

namespace
{
    // The engine of this test program: made on first use, released after
    // the last test.
    std::unique_ptr<HeadlessEngine> engine;
    Ogre::SceneManager*             scene = nullptr;   // owned by the engine's root

    class EngineEnvironment : public ::testing::Environment
    {
    public:
        void TearDown() override { headless::shutdown(); }
    };
    ::testing::Environment* const environment =
        ::testing::AddGlobalTestEnvironment(new EngineEnvironment);
}

Ogre::SceneManager* headless::sceneManager()
{
    if (scene)
        return scene;
    // The log goes to race_test.log in the game directory; both plug-ins and the game's resource
    // groups are loaded before the scene manager is made.
    engine.reset(new HeadlessEngine(std::string(RAVELIN_GAME_DIR) + "/race_test.log", RAVELIN_GAME_DIR));
    engine->loadGamePlugin("Plugin_ParticleFX");
    engine->loadGamePlugin("Codec_STBI");
    engine->addGameGroups();
    scene = engine->getRoot()->createSceneManager("DefaultSceneManager", "ST_GENERIC");
    return scene;
}

void headless::shutdown()
{
    scene = nullptr;
    engine.reset();
}

Car* addBoxCar(RaceWorld& world, const std::string& name, ICarBehavior* behavior, const Ogre::Vector3& position)
{
    Ogre::SceneManager* sceneManager = world.getSceneManager();
    Car* car = new Car(name);
    car->init(sceneManager, world.getTrack(), behavior);
    // These cars keep their own properties whatever "test.car" says.
    const std::string properties = "/tmp/ravelin_boxcar_" + std::to_string(::getpid()) + ".car";
    std::ofstream(properties) << "maxvelocity 20\nmaxaccel 5\nmass 10\npower 20\n";
    car->loadProperties(properties.c_str());
    std::remove(properties.c_str());
    Ogre::SceneNode* super = car->getSuperNode();
    Ogre::SceneNode* chassis = super->createChildSceneNode();
    chassis->attachObject(sceneManager->createEntity(Ogre::SceneManager::PT_CUBE));
    // Ogre's prefab cube is 100 units a side and its sphere 50 in radius, so these scales give the
    // 2 × 1 × 4 chassis and the 0.4-radius wheels.
    chassis->setScale(0.02f, 0.01f, 0.04f);
    car->setChassisNode(chassis);
    // Wheels 0 and 1 sit at +Z and 2 and 3 at −Z, each 1.1 to the side and 0.5 below the super
    // node's origin.
    const Ogre::Vector3 offsets[Car::WHEEL_COUNT] = {
        Ogre::Vector3(1.1f, -0.5f, 1.4f), Ogre::Vector3(-1.1f, -0.5f, 1.4f),
        Ogre::Vector3(1.1f, -0.5f, -1.4f), Ogre::Vector3(-1.1f, -0.5f, -1.4f) };
    for (int i = 0; i < Car::WHEEL_COUNT; ++i)
    {
        Ogre::SceneNode* wheel = super->createChildSceneNode();
        wheel->attachObject(sceneManager->createEntity(Ogre::SceneManager::PT_SPHERE));
        wheel->setScale(0.008f, 0.008f, 0.008f);
        car->setWheelNode(i, wheel);
        car->setWheelOffset(i, offsets[i]);
    }
    CarController::getSingletonPtr()->add(car, position);
    ObjectManager::getSingletonPtr()->add(car);
    return car;
}
