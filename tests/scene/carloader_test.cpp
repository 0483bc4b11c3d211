// The car loader against real files and a real Car: which entity becomes the
// chassis or which wheel, the wheel offsets, unnamed nodes and generated
// entity names (several cars from one file), and no physics bodies.
#include "scene/carloader.h"

#include "physics/physics.h"
#include "race/car.h"
#include "race/raceworld.h"
#include "sceneenvironment.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <memory>

using namespace scenetest;
using Ogre::Vector3;

namespace
{

class CarLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearLog();
        sceneMgr = root()->createSceneManager();
        physics  = Physics::getSingletonPtr();
        physics->initWorld(sceneMgr);
        car.reset(new Car("userCar1"));
        superNode = sceneMgr->getRootSceneNode()->createChildSceneNode("userCar1_SUPERNODE");
    }

    void TearDown() override
    {
        car.reset();   // leaves the physics world's subscribers first
        delete physics;
        root()->destroySceneManager(sceneMgr);
    }

    void load(const std::string& nodes, Car* forCar = nullptr, Ogre::SceneNode* attach = nullptr)
    {
        writeFile("car.scene", sceneFile("<nodes>" + nodes + "</nodes>"));
        loader.parseDotScene(forCar ? forCar : car.get(), 0, "car.scene", GROUP, sceneMgr,
                             attach ? attach : superNode, "");
    }

    // A top-level node at `position` carrying one entity called `name`.
    static std::string part(const std::string& name, const std::string& position)
    {
        return "<node name=\"" + name + "Node\"><position " + position + "/><entity name=\"" + name +
               "\" meshFile=\"box.mesh\"/></node>";
    }

    Ogre::SceneNode* child(Ogre::SceneNode* parent, unsigned short i)
    {
        return static_cast<Ogre::SceneNode*>(parent->getChild(i));
    }

    Ogre::SceneManager*  sceneMgr = nullptr;
    Physics*             physics  = nullptr;
    std::unique_ptr<Car> car;
    Ogre::SceneNode*     superNode = nullptr;
    Ogre::CarLoader      loader;
};

// One row per entity name: the chassis "chassisbody" at (0, 0.5, 0) comes
// first, then the named entity at (1, 0, 2).
TEST_F(CarLoaderTest, EntityNamesPickTheChassisAndTheWheels)
{
    enum { CHASSIS = -1, NOTHING = -2 };
    const struct { const char* name; int part; } cases[] = {
        {"frontWheelLeft", 0}, {"frontWheelRight", 1}, {"rearWheelLeft", 2}, {"WheelRight", 3},
        {"FrontWheelLeft", 2},  // "front" is only looked for in lower case
        {"bodyWheelRight", 3},  // "Wheel" is tested before "body"
        {"frontWheelLeftRight", 0}, // "Left" before "Right"
        {"frontWheel", NOTHING}, {"wheelLeft", NOTHING}, {"spoiler", NOTHING}, {"Body", NOTHING},
        {"carbody", CHASSIS},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        load(part("chassisbody", "y=\"0.5\"") + part(c.name, "x=\"1\" z=\"2\""));

        Ogre::SceneNode* first  = child(superNode, 0);
        Ogre::SceneNode* second = child(superNode, 1);
        EXPECT_EQ(c.part == CHASSIS ? second : first, car->getChassisNode());
        for (int wheel = 0; wheel < Car::WHEEL_COUNT; ++wheel)
        {
            EXPECT_EQ(wheel == c.part ? second : nullptr, car->getWheelNode(wheel)) << "wheel " << wheel;
            // The offset example: wheel (1, 0, 2) minus chassis (0, 0.5, 0).
            EXPECT_EQ(wheel == c.part ? Vector3(1, -0.5f, 2) : Vector3::ZERO, car->getWheelOffset(wheel))
                << "wheel " << wheel;
        }
        EXPECT_EQ(1u, linesOf("[CarLoader] ").size()); // the header line only
    }
}

// Inside a node the car loader builds entities before child nodes, so a
// body whose wheels hang below it is known before any wheel.
// A mesh file cut short loads without its bounds and with vertices never
// read: its entity is left out with one line naming the mesh, so the body
// gives no chassis and nothing of it reaches a node; the race and car
// selection then refuse the car.
TEST_F(CarLoaderTest, DamagedMeshIsLeftOutAndNamed)
{
    const std::string whole =
        Ogre::ResourceGroupManager::getSingleton().openResource("box.mesh", GROUP)->getAsString();
    writeFile("halfbox.mesh", whole.substr(0, whole.size() / 2));
    load("<node name=\"bodyNode\"><entity name=\"body\" meshFile=\"halfbox.mesh\"/></node>" +
         part("frontWheelLeft", "x=\"1\" y=\"0\" z=\"2\""));

    EXPECT_EQ(nullptr, car->getChassisNode());
    EXPECT_EQ(std::vector<std::string>{"halfbox.mesh"}, loader.getDamagedMeshes());
    EXPECT_EQ(1, countLog("[CarLoader] Error: mesh 'halfbox.mesh' has no usable bounds", true));
    EXPECT_FALSE(child(superNode, 0)->getAttachedObjectIterator().hasMoreElements());
    EXPECT_EQ("car.scene: halfbox.mesh is damaged (no usable bounds)",
              RaceWorld::carProblem(loader, car->getChassisNode(), "car.scene"));

    // The next parse starts with a clean list.
    load(part("chassisbody", "x=\"0\" y=\"0.5\" z=\"0\""));
    EXPECT_TRUE(loader.getDamagedMeshes().empty());
    EXPECT_EQ("", RaceWorld::carProblem(loader, car->getChassisNode(), "car.scene"));
}

TEST_F(CarLoaderTest, EntitiesComeBeforeChildNodes)
{
    load("<node><position y=\"0.5\"/><entity name=\"body\" meshFile=\"box.mesh\"/>"
         "<node><position x=\"-1\" z=\"2\"/><entity name=\"frontWheelLeft\" meshFile=\"box.mesh\"/></node>"
         "</node>");
    Ogre::SceneNode* chassis = child(superNode, 0);
    EXPECT_EQ(chassis, car->getChassisNode());
    EXPECT_EQ(child(chassis, 0), car->getWheelNode(0));
    // Both positions are taken relative to their own parents.
    EXPECT_EQ(Vector3(-1, -0.5f, 2), car->getWheelOffset(0));
    EXPECT_EQ(0, countLog("[CarLoader] Wheel", true));
}

TEST_F(CarLoaderTest, WheelsBeforeTheChassisWaitForIt)
{
    load(part("rearWheelRight", "x=\"1\" z=\"2\"") + part("frontWheelRight", "x=\"1\" z=\"-2\"") +
         part("carbody", "y=\"0.5\""));
    EXPECT_EQ(child(superNode, 2), car->getChassisNode());
    EXPECT_EQ(Vector3(1, -0.5f, 2), car->getWheelOffset(3));
    EXPECT_EQ(Vector3(1, -0.5f, -2), car->getWheelOffset(1));
    EXPECT_EQ(1, countLog("[CarLoader] Wheel 'rearWheelRight' comes before the chassis", true));
    EXPECT_EQ(1, countLog("[CarLoader] Wheel 'frontWheelRight' comes before the chassis", true));
}

TEST_F(CarLoaderTest, WithoutAChassisWheelsAreMeasuredFromTheCarsOrigin)
{
    load(part("rearWheelLeft", "x=\"-1\" y=\"0.25\" z=\"2\""));
    EXPECT_EQ(nullptr, car->getChassisNode());
    EXPECT_EQ(child(superNode, 0), car->getWheelNode(2));
    EXPECT_EQ(Vector3(-1, 0.25f, 2), car->getWheelOffset(2));
}

TEST_F(CarLoaderTest, SameFileTwiceIntoOneSceneManagerBuildsTwoIndependentCars)
{
    const std::string file = part("carbody", "y=\"0.5\"") + part("frontWheelLeft", "x=\"-1\" z=\"-2\"") +
                             part("frontWheelRight", "x=\"1\" z=\"-2\"") + part("rearWheelLeft", "x=\"-1\" z=\"2\"") +
                             part("rearWheelRight", "x=\"1\" z=\"2\"");
    Car other("aiCar1");
    Ogre::SceneNode* otherNode = sceneMgr->getRootSceneNode()->createChildSceneNode("aiCar1_SUPERNODE");
    load(file);
    ASSERT_NO_THROW(load(file, &other, otherNode));

    EXPECT_EQ(2u, linesOf("[CarLoader] ").size()); // one header line per parse, nothing else
    for (Car* c : {car.get(), &other})
    {
        Ogre::SceneNode* attach = c == car.get() ? superNode : otherNode;
        ASSERT_NE(nullptr, c->getChassisNode());
        EXPECT_EQ(attach, c->getChassisNode()->getParentSceneNode());
        for (int wheel = 0; wheel < Car::WHEEL_COUNT; ++wheel)
            EXPECT_EQ(attach, c->getWheelNode(wheel)->getParentSceneNode());
        EXPECT_EQ(Vector3(1, -0.5f, 2), c->getWheelOffset(3));
    }
    EXPECT_NE(car->getChassisNode(), other.getChassisNode());
    // Names from the file are not used for nodes or entities.
    EXPECT_FALSE(sceneMgr->hasSceneNode("carbodyNode"));
    EXPECT_FALSE(sceneMgr->hasEntity("carbody"));
    EXPECT_NE(car->getChassisNode()->getAttachedObject(0)->getName(),
              other.getChassisNode()->getAttachedObject(0)->getName());
    // The car controller makes the bodies later, never the loader.
    EXPECT_EQ(0u, physics->getBodyCount());
    EXPECT_EQ(5u, loader.getStaticObjects().size());
}

} // namespace
