// The game's own scene files through the loaders, as the race and the car
// selection use them: every car gets a chassis and four wheels, the stage
// gets its static bodies, and neither logs a problem.
#include "scene/carloader.h"
#include "scene/dotsceneloader.h"

#include "physics/physics.h"
#include "physics/rigidbody.h"
#include "race/car.h"
#include "sceneenvironment.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <Ogre.h>
#include <gtest/gtest.h>

#include <memory>

using namespace scenetest;

namespace
{

std::string lowerCase(std::string text)
{
    Ogre::StringUtil::toLowerCase(text);
    return text;
}

class GameSceneFilesTest : public ::testing::Test
{
protected:
    // The groups are not initialised: their material scripts need textures,
    // which need a render system; entities fall back to the default material.
    static void SetUpTestSuite()
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        for (std::string group : {"Car", "Track1"})
        {
            if (groups.resourceGroupExists(group))
                continue;
            const std::string folder = std::string(RAVELIN_GAME_DIR) + "/media/" + lowerCase(group);
            groups.createResourceGroup(group);
            groups.addResourceLocation(folder, "FileSystem", group);
        }
    }

    void SetUp() override
    {
        clearLog();
        sceneMgr = root()->createSceneManager();
        physics  = Physics::getSingletonPtr();
        physics->initWorld(sceneMgr);
    }

    void TearDown() override
    {
        delete physics;
        root()->destroySceneManager(sceneMgr);
    }

    // Lines of a loader other than the "Parsing dotScene file" header.
    static std::vector<std::string> problems(const std::string& speaker)
    {
        std::vector<std::string> out;
        for (const std::string& line : linesOf(speaker))
            if (line.find("Parsing dotScene file") == std::string::npos)
                out.push_back(line);
        return out;
    }

    Ogre::SceneManager* sceneMgr = nullptr;
    Physics*            physics  = nullptr;
};

TEST_F(GameSceneFilesTest, EveryCarFileGivesAChassisAndFourWheelsIntoOneSceneManager)
{
    const char* files[] = {"BrinCar_v2.scene", "haloCar_v2.scene", "duneCar_v2.scene", "BrinCar_v2.scene"};
    std::vector<std::unique_ptr<Car>> cars;
    Ogre::CarLoader loader;
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        cars.emplace_back(new Car("car" + std::to_string(cars.size())));
        Car* car = cars.back().get();
        Ogre::SceneNode* superNode = sceneMgr->getRootSceneNode()->createChildSceneNode(car->getName() + "_SUPERNODE");
        loader.parseDotScene(car, 0, file, "Car", sceneMgr, superNode, "");

        Ogre::SceneNode* chassis = car->getChassisNode();
        ASSERT_NE(nullptr, chassis);
        EXPECT_EQ(superNode, chassis->getParentSceneNode());
        for (int wheel = 0; wheel < Car::WHEEL_COUNT; ++wheel)
        {
            Ogre::SceneNode* node = car->getWheelNode(wheel);
            ASSERT_NE(nullptr, node) << "wheel " << wheel;
            EXPECT_EQ(node->getPosition() - chassis->getPosition(), car->getWheelOffset(wheel));
        }
        // Front wheels ahead of the rear ones, left and right on opposite sides.
        EXPECT_GT(car->getWheelOffset(0).z, car->getWheelOffset(2).z);
        EXPECT_LT(car->getWheelOffset(0).x * car->getWheelOffset(1).x, 0);
    }
    EXPECT_EQ(std::vector<std::string>{}, problems("[CarLoader] "));
    EXPECT_EQ(0u, physics->getBodyCount());
    cars.clear();
}

TEST_F(GameSceneFilesTest, StageFileBuildsStaticBodiesForItsSolidPieces)
{
    Ogre::DotSceneLoader loader;
    loader.parseDotScene(true, "Track2.scene", "Track1", sceneMgr, nullptr, "");

    EXPECT_EQ(std::vector<std::string>{}, problems("[DotSceneLoader] "));
    ASSERT_FALSE(loader.getStaticObjects().empty());
    size_t bodies = 0;
    for (const Ogre::String& name : loader.getStaticObjects())
    {
        ASSERT_TRUE(sceneMgr->hasEntity(name)) << name;
        if (RigidBody* body = physics->findBody(sceneMgr->getEntity(name)->getParentSceneNode()))
        {
            EXPECT_TRUE(body->getBulletRigidBody()->isStaticObject()) << name;
            ++bodies;
        }
    }
    EXPECT_EQ(physics->getBodyCount(), bodies);
    EXPECT_GT(bodies, 0u);
}

} // namespace
