// Each car file through the game's own car loader and car controller: the
// loader reports nothing, finds a chassis and four wheels, and the rig built
// from the meshes drops onto the race's floor plane, comes to rest upright on
// its wheels with the body clear of the ground, and rolls forward when the
// front wheels are driven with the power of "test.car".
#include "gamefile.h"
#include "headlessgame.h"
#include "logcapture.h"

#include "physics/physics.h"
#include "race/car.h"
#include "race/carcontroller.h"
#include "race/objectmanager.h"
#include "race/trackdata.h"
#include "race/usercarbehavior.h"
#include "scene/carloader.h"

#include <gtest/gtest.h>

namespace
{
class CarRig : public ::testing::TestWithParam<const char*>
{
};

// Physics steps of 16 ms.
void run(Physics* physics, int steps, const std::function<void()>& each = nullptr)
{
    for (int i = 0; i < steps; ++i)
    {
        if (each)
            each();
        physics->stepSimulation(16);
    }
}
}

TEST_P(CarRig, LoadsCleanlyAndStandsAndRollsOnItsWheels)
{
    const LogCapture& log = headless::log();
    const size_t firstLine = log.lines.size();
    Ogre::SceneManager* sm = Ogre::Root::getSingleton().createSceneManager();
    std::unique_ptr<Physics> physics(Physics::getSingletonPtr());
    physics->initWorld(sm);

    // The race's invisible floor: a 10000 x 10000 plane at height 0.
    if (!Ogre::MeshManager::getSingleton().resourceExists("ContentFloor", "General"))
        Ogre::MeshManager::getSingleton().createPlane("ContentFloor", "General", Ogre::Plane(Ogre::Vector3::UNIT_Y, 0),
                                                      10000, 10000, 1, 1, true, 1, 0, 0, Ogre::Vector3::UNIT_Z);
    Ogre::SceneNode* floor = sm->getRootSceneNode()->createChildSceneNode("floor", Ogre::Vector3(2500, 0, 2500));
    floor->attachObject(sm->createEntity("floor", "ContentFloor"));
    physics->addStaticBody(floor, Physics::SHAPE_TRIMESH, short(0xFFDF), 0x0020, true);

    TrackData track;
    track.loadTrack("Track3.track");
    Car* car = new Car("userCar1");
    ObjectManager::getSingletonPtr()->add(car);
    car->init(sm, &track, new UserCarBehavior());
    Ogre::CarLoader loader;
    loader.parseDotScene(car, 0, GetParam(), "Car", sm, car->getSuperNode(), "");

    for (size_t i = firstLine; i < log.lines.size(); ++i)
        EXPECT_EQ(log.lines[i].find("Error"), std::string::npos) << log.lines[i];
    ASSERT_NE(car->getChassisNode(), nullptr);
    for (int w = 0; w < 4; ++w)
        ASSERT_NE(car->getWheelNode(w), nullptr) << w;

    car->getChassisNode()->yaw(Ogre::Degree(-90), Ogre::Node::TS_WORLD);
    CarController* controller = CarController::getSingletonPtr();
    controller->add(car, Ogre::Vector3(0, 2, 0));
    run(physics.get(), 180);

    Ogre::SceneNode* chassis = car->getChassisNode();
    Ogre::Vector3 up = chassis->getOrientation() * Ogre::Vector3::UNIT_Y;
    EXPECT_GT(up.y, 0.97f) << "settles upright";
    Ogre::Entity* body = static_cast<Ogre::Entity*>(chassis->getAttachedObject(0));
    chassis->_update(true, false);
    EXPECT_GT(body->getWorldBoundingBox(true).getMinimum().y, 0.02f) << "the body rides clear of the floor";
    EXPECT_LT(chassis->getPosition().y, 1.0f) << "rests on the floor, not above it";
    EXPECT_LT(physics->getLinearVelocity(chassis).length(), 0.3f) << "at rest";

    // Forward is -X once the chassis is yawed for the start.
    const float startX = chassis->getPosition().x;
    run(physics.get(), 120, [&] { controller->drive(car, car->getPower()); });
    EXPECT_LT(chassis->getPosition().x, startX - 1.0f) << "driving the front wheels moves the car forward";
    EXPECT_GT((chassis->getOrientation() * Ogre::Vector3::UNIT_Y).y, 0.9f);

    delete controller;
    delete ObjectManager::getSingletonPtr();
    physics.reset();
    sm->clearScene();
    Ogre::Root::getSingleton().destroySceneManager(sm);
}

INSTANTIATE_TEST_SUITE_P(AllCars, CarRig,
                         ::testing::Values("duneCar_v2.scene", "haloCar_v2.scene", "BrinCar_v2.scene",
                                           "Base_Car10_reduced2.scene"));
