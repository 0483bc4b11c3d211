#include "headlessrace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include <Ogre.h>
#include <memory>

#include "headlessengine.h"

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
        void TearDown() override
        {
            scene = nullptr;
            engine.reset();
        }
    };
    ::testing::Environment* const environment =
        ::testing::AddGlobalTestEnvironment(new EngineEnvironment);
}

Ogre::SceneManager* headless::sceneManager()
{
    if (scene)
        return scene;
    engine.reset(new HeadlessEngine(std::string(RAVELIN_GAME_DIR) + "/race_test.log"));
    engine->loadGamePlugin("Plugin_ParticleFX");
    engine->loadGamePlugin("Codec_STBI");
    engine->addGameGroups();
    scene = engine->getRoot()->createSceneManager("DefaultSceneManager", "ST_GENERIC");
    return scene;
}

RaceWorld::RaceWorld()
    : sceneManager(headless::sceneManager()), physics(Physics::getSingletonPtr()), track(nullptr)
{
    physics->initWorld(sceneManager);
    UserCarBehavior::releaseAll();
}

RaceWorld::~RaceWorld()
{
    delete CarController::peekSingletonPtr();
    delete BulletController::peekSingletonPtr();
    delete ObjectManager::peekSingletonPtr();
    delete track;
    delete physics;
    sceneManager->clearScene();
    sceneManager->destroyAllParticleSystems();
    UserCarBehavior::releaseAll();
}

void RaceWorld::addFloor()
{
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    if (!meshes.resourceExists("FloorPlane", Ogre::RGN_DEFAULT))
        meshes.createPlane("FloorPlane", Ogre::RGN_DEFAULT, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0.0f),
                           10000, 10000, 1, 1, true, 1, 0, 0, Ogre::Vector3::UNIT_Z);
    Ogre::SceneNode* floor = sceneManager->getRootSceneNode()->createChildSceneNode("floor");
    Ogre::Entity* entity = sceneManager->createEntity("floor", "FloorPlane");
    entity->setVisible(false);
    floor->attachObject(entity);
    floor->setPosition(2500, 0, 2500);
    physics->addStaticBody(floor, Physics::SHAPE_TRIMESH, static_cast<short>(0xFFDF), 0x0020, true);
}

void RaceWorld::addTrack3()
{
    Ogre::SceneNode* node = sceneManager->getRootSceneNode()->createChildSceneNode("I'm Track");
    Ogre::Entity* entity = sceneManager->createEntity("testTrack3.mesh");
    node->attachObject(entity);
    node->translate(0.0f, -0.1f, 0.0f);
    physics->addStaticBody(node, Physics::SHAPE_TRIMESH, static_cast<short>(0xFFDF), 0x0020, true);
    addFloor();
    track = new TrackData();
    track->loadAll("Track3.track", "Track3.wpnlocation", "Track3.chklocation");
}

Car* RaceWorld::addBoxCar(const std::string& name, ICarBehavior* behavior, const Ogre::Vector3& position)
{
    Car* car = new Car(name);
    if (!track)
        track = new TrackData();
    car->init(sceneManager, track, behavior);
    // These cars keep their own properties whatever "test.car" says.
    const std::string properties = "/tmp/ravelin_boxcar_" + std::to_string(::getpid()) + ".car";
    std::ofstream(properties) << "maxvelocity 20\nmaxaccel 5\nmass 10\npower 20\n";
    car->loadProperties(properties.c_str());
    std::remove(properties.c_str());
    Ogre::SceneNode* super = car->getSuperNode();
    Ogre::SceneNode* chassis = super->createChildSceneNode();
    chassis->attachObject(sceneManager->createEntity(Ogre::SceneManager::PT_CUBE));
    chassis->setScale(0.02f, 0.01f, 0.04f);
    car->setChassisNode(chassis);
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

Car* RaceWorld::addCar(const std::string& name, ICarBehavior* behavior, const std::string& sceneFile,
                       const Ogre::Vector3& position, bool yaw)
{
    Car* car = new Car(name);
    if (!track)
        track = new TrackData();
    car->init(sceneManager, track, behavior);
    Ogre::CarLoader loader;
    loader.parseDotScene(car, 0, sceneFile, "Car", sceneManager, car->getSuperNode(), "");
    if (yaw)
        car->getChassisNode()->yaw(Ogre::Degree(-90), Ogre::Node::TS_WORLD);
    CarController::getSingletonPtr()->add(car, position);
    ObjectManager::getSingletonPtr()->add(car);
    return car;
}

void RaceWorld::step(unsigned long ms)
{
    physics->stepSimulation(ms);
    ObjectManager::getSingletonPtr()->update(ms);
}

void RaceWorld::run(float seconds)
{
    const int frames = static_cast<int>(seconds * 1000.0f / FRAME_MS + 0.5f);
    for (int i = 0; i < frames; ++i)
        step();
}
