/*
 * Builds a box-car test race on a HeadlessEngine, which supplies the root and its managers, and on
 * the game's RaceWorld, which owns physics and the object registry. The constructor fills the
 * resource group and the smoke template first, creates the scene manager, hands it to the
 * RaceWorld and lays the ground on that world's physics. addCar registers finished cars and frame
 * is one world step.
 */
#include "reliabilityrace.h"

#include <Ogre.h>

#include "core/headlessengine.h"

#include "physics/physics.h"
#include "race/bulletcontroller.h"
#include "race/car.h"
#include "race/carcontroller.h"
#include "race/objectmanager.h"
#include "race/raceworld.h"

namespace
{
    const char* const GROUP = "ReliabilityRace";

    Ogre::SceneNode* boxNode(Ogre::SceneManager* scene, Ogre::SceneNode* parent, const std::string& name,
                             const Ogre::Vector3& position, const Ogre::Vector3& scale)
    {
        Ogre::SceneNode* node = parent->createChildSceneNode(name, position);
        node->attachObject(scene->createEntity(name, "box.mesh", GROUP));
        node->setScale(scale);
        return node;
    }
}

ReliabilityRace::ReliabilityRace()
    : scene(nullptr), groundNode(nullptr)
{
    engine.reset(new HeadlessEngine());

    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup(GROUP);
    // Both meshes are exported into the folder before it is added to the group and the group
    // initialised, so the group's scan finds them.
    HeadlessEngine::exportBoxMesh(dir.path() + "/box.mesh");
    HeadlessEngine::exportBoxMesh(dir.path() + "/BULLET.mesh");
    groups.addResourceLocation(dir.path(), "FileSystem", GROUP);
    groups.initialiseResourceGroup(GROUP);

    // The projectile's smoke: a short-lived template of the same name.
    Ogre::ParticleSystem* smoke = Ogre::ParticleSystemManager::getSingleton().createTemplate("Examples/Smoke", GROUP);
    smoke->setParticleQuota(20);

    scene = engine->getRoot()->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "ST_GENERIC");
    // RaceWorld takes the scene manager when it is built, so the manager comes first; the ground
    // needs the world's physics, so it follows.
    world.reset(new RaceWorld(scene));

    // Top face at y = 0: the half-size 1 box at y = -1, scaled 1 in y, spans y from -2 to 0.
    groundNode = boxNode(scene, scene->getRootSceneNode(), "I'm Track", Ogre::Vector3(0, -1, 0),
                         Ogre::Vector3(500, 1, 500));
    // The track's own filter: cars, wheels and projectiles all hit it.
    world->getPhysics()->addStaticBody(groundNode, Physics::SHAPE_TRIMESH, static_cast<short>(0xFFDF), 0x0020, true);

    carFile = dir.write("test.car", "mesh box.mesh\nmaxvelocity 40\nmaxaccel 10\nmass 800\npower 400\n");
}

ReliabilityRace::~ReliabilityRace()
{
    world.reset();   // controllers, registry (every object), physics, scene
    // The scene manager belongs to the engine's root, so it is destroyed before the engine goes.
    engine->getRoot()->destroySceneManager(scene);
    engine.reset();
}

Physics* ReliabilityRace::physics() const
{
    return world->getPhysics();
}

Car* ReliabilityRace::addCar(const std::string& name, TrackData* track, ICarBehavior* behavior)
{
    Car* car = new Car(name);
    car->init(scene, track, behavior);
    car->loadProperties(carFile.c_str());

    Ogre::SceneNode* super = car->getSuperNode();
    car->setChassisNode(boxNode(scene, super, name + "_chassis", Ogre::Vector3(0, 1, 0),
                                Ogre::Vector3(1.0f, 0.4f, 2.0f)));
    const Ogre::Vector3 offsets[Car::WHEEL_COUNT] = {
        Ogre::Vector3(-1.2f, -0.4f, 1.4f), Ogre::Vector3(1.2f, -0.4f, 1.4f),
        Ogre::Vector3(-1.2f, -0.4f, -1.4f), Ogre::Vector3(1.2f, -0.4f, -1.4f)};
    for (int i = 0; i < Car::WHEEL_COUNT; ++i)
    {
        car->setWheelNode(i, boxNode(scene, super, name + "_wheel" + std::to_string(i),
                                     Ogre::Vector3(0, 1, 0) + offsets[i], Ogre::Vector3(0.4f)));
        // Node position and stored offset come from the same entry, so they agree for each wheel
        // i.
        car->setWheelOffset(i, offsets[i]);
    }
    // Registration comes only after the chassis and all four wheels are attached.
    ObjectManager::getSingletonPtr()->add(car);
    CarController::getSingletonPtr()->add(car, Ogre::Vector3(0, 1, 0));
    return car;
}

void ReliabilityRace::frame(unsigned long elapsedMs)
{
    world->step(elapsedMs);
}
