/*
 * Implements the headless race helpers. It defines the box cars' property texts and writes a gate
 * file that it loads into the world's track. It adds a flat prefab cube as the static track body.
 * addBoxCar builds a car from prefab shapes, loads its properties from a temporary car file and
 * registers it with the car controller and object manager. Each helper expects a RaceWorld whose
 * scene manager, track and physics already exist.
 */
#include "headlessrace.h"

#include <Ogre.h>

#include "core/names.h"
#include "physics/collisiongroups.h"
#include "physics/physics.h"
#include "race/car.h"
#include "race/carcontroller.h"
#include "race/objectmanager.h"
#include "race/trackdata.h"
#include "race/usercarbehavior.h"
#include "scratchdir.h"

const char* const headless::LIGHT_CAR = "maxvelocity 20\nmaxaccel 5\nmass 10\npower 20\n";
const char* const headless::HEAVY_CAR = "maxvelocity 40\nmaxaccel 10\nmass 800\npower 400\n";
const char* const headless::PLANTED_CAR = "maxvelocity 20\nmaxaccel 5\nmass 1000\npower 20\n";

void headless::addGates(RaceWorld& world, int count)
{
    // Static, so the folder and the gate files written in it outlive every call; each count gets
    // its own file name, such as gates8.chklocation.
    static const ScratchDir folder("ravelin_gates_");
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "index " + std::to_string(i) + "\n";
    // Gates are numbered from 0 upward, one a line; a count of 3 gives "index 0", "index 1" and
    // "index 2".
    world.getTrack()->loadCheckpointLocations(folder.write("gates" + std::to_string(count) + ".chklocation", text));
}

Ogre::SceneNode* headless::addGround(RaceWorld& world)
{
    Ogre::SceneManager* sceneManager = world.getSceneManager();
    // Centred at y = -1: the 0.02 scale makes the 100-unit cube 2 units thick, so its top is y =
    // 0.
    Ogre::SceneNode* ground = sceneManager->getRootSceneNode()->createChildSceneNode(Names::TRACK_NODE,
                                                                                     Ogre::Vector3(0, -1, 0));
    ground->attachObject(sceneManager->createEntity(Ogre::SceneManager::PT_CUBE));
    ground->setScale(10.0f, 0.02f, 10.0f);   // the prefab cube is 100 units wide
    world.getPhysics()->addStaticBody(ground, Physics::SHAPE_TRIMESH, CollisionGroups::STAGE.group,
                                      CollisionGroups::STAGE.mask, true);
    return ground;
}

Car* addBoxCar(RaceWorld& world, const std::string& name, ICarBehavior* behavior, const Ogre::Vector3& position,
               TrackData* track, const char* properties)
{
    Ogre::SceneManager* sceneManager = world.getSceneManager();
    // The order is init with scene and track, then properties, chassis and wheel nodes;
    // registration comes last, after every node and offset is set.
    Car* car = new Car(name);
    car->init(sceneManager, track ? track : world.getTrack(), behavior);
    // Only a UserCarBehavior becomes the world's user driver; any other behavior is left as given.
    if (UserCarBehavior* driver = dynamic_cast<UserCarBehavior*>(behavior))
        world.setUserDriver(driver);
    {
        // The scope ends the ScratchDir's life as soon as loadProperties has read the file.
        ScratchDir folder("ravelin_boxcar_");
        car->loadProperties(folder.write("box.car", properties).c_str());
    }
    Ogre::SceneNode* super = car->getSuperNode();
    Ogre::SceneNode* chassis = super->createChildSceneNode();
    chassis->attachObject(sceneManager->createEntity(Ogre::SceneManager::PT_CUBE));
    // Scales the 100-unit cube to 2 x 1 x 4.
    chassis->setScale(0.02f, 0.01f, 0.04f);
    car->setChassisNode(chassis);
    // Wheels sit 0.5 below the super node, at x = ±1.1; the pair at z = 1.4 comes before the pair
    // at z = -1.4.
    const Ogre::Vector3 offsets[Car::WHEEL_COUNT] = {
        Ogre::Vector3(1.1f, -0.5f, 1.4f), Ogre::Vector3(-1.1f, -0.5f, 1.4f),
        Ogre::Vector3(1.1f, -0.5f, -1.4f), Ogre::Vector3(-1.1f, -0.5f, -1.4f) };
    for (int i = 0; i < Car::WHEEL_COUNT; ++i)
    {
        Ogre::SceneNode* wheel = super->createChildSceneNode();
        wheel->attachObject(sceneManager->createEntity(Ogre::SceneManager::PT_SPHERE));
        // 0.008 times the prefab sphere's radius of 50.
        wheel->setScale(0.008f, 0.008f, 0.008f);
        car->setWheelNode(i, wheel);
        car->setWheelOffset(i, offsets[i]);
    }
    CarController::getSingletonPtr()->add(car, position);
    ObjectManager::getSingletonPtr()->add(car);
    return car;
}
