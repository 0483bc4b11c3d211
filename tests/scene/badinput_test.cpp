// Files that cannot be read as a scene, through both loaders: each gives its
// one log line with the loader's own prefix, builds nothing and never crashes.
#include "scene/carloader.h"
#include "scene/dotsceneloader.h"

#include "physics/physics.h"
#include "race/car.h"
#include "sceneenvironment.h"

#include <Ogre.h>
#include <gtest/gtest.h>

using namespace scenetest;

namespace
{

struct BadFile
{
    const char* file;      // written to the group unless null
    const char* scene;     // the name asked for
    const char* message;   // after the prefix
};

// A scene whose elements nest `depth` levels below <nodes>.
std::string deepScene(const char* element, int depth)
{
    std::string text = "<scene><nodes>";
    for (int i = 0; i < depth; ++i)
        text += std::string("<") + element + ">";
    for (int i = 0; i < depth; ++i)
        text += std::string("</") + element + ">";
    return text + "</nodes></scene>";
}

// The parser and the reader both recurse once per level: deep files would
// run the stack out long before they were built.
const std::string DEEP_NODES    = deepScene("node", 10000);
const std::string DEEP_ELEMENTS = deepScene("x", 100000);

const BadFile BAD_FILES[] = {
    {nullptr, "absent.scene", "Error creating TiXmlDocument"},
    {"", "empty.scene", "The TiXmlDocument reported an error"},
    {"this is not XML at all", "text.scene", "The TiXmlDocument reported an error"},
    {"<scene><nodes><node name=\"a\"></nodes></scene>", "broken.scene", "The TiXmlDocument reported an error"},
    {"<track><nodes><node name=\"a\"/></nodes></track>", "track.scene", "Error: Invalid .scene File. Missing <scene>"},
    {"<?xml version=\"1.0\"?><!-- nothing else -->", "comment.scene", "Error: Invalid .scene File. Missing <scene>"},
    {DEEP_NODES.c_str(), "deepnodes.scene", "Error: the scene nests elements more than 256 levels deep"},
    {DEEP_ELEMENTS.c_str(), "deepelements.scene", "Error: the scene nests elements more than 256 levels deep"},
};

class BadSceneFileTest : public ::testing::TestWithParam<BadFile>
{
protected:
    void SetUp() override
    {
        clearLog();
        sceneMgr = root()->createSceneManager();
        physics  = Physics::getSingletonPtr();
        physics->initWorld(sceneMgr);
        if (GetParam().file)
            writeFile(GetParam().scene, GetParam().file);
    }

    void TearDown() override
    {
        delete physics;
        root()->destroySceneManager(sceneMgr);
    }

    void expectOnlyLine(const std::string& prefix)
    {
        EXPECT_EQ(std::vector<std::string>{prefix + GetParam().message}, linesOf(prefix));
        EXPECT_EQ(0u, sceneMgr->getRootSceneNode()->numChildren());
    }

    Ogre::SceneManager* sceneMgr = nullptr;
    Physics*            physics  = nullptr;
};

TEST_P(BadSceneFileTest, TrackLoaderLogsAndBuildsNothing)
{
    Ogre::DotSceneLoader loader;
    loader.parseDotScene(true, GetParam().scene, GROUP, sceneMgr, nullptr, "");
    expectOnlyLine("[DotSceneLoader] ");
}

TEST_P(BadSceneFileTest, CarLoaderLogsAndBuildsNothing)
{
    Car car("userCar1");
    Ogre::CarLoader loader;
    loader.parseDotScene(&car, 0, GetParam().scene, GROUP, sceneMgr, nullptr, "");
    expectOnlyLine("[CarLoader] ");
    EXPECT_EQ(nullptr, car.getChassisNode());
}

INSTANTIATE_TEST_SUITE_P(Files, BadSceneFileTest, ::testing::ValuesIn(BAD_FILES),
                         [](const ::testing::TestParamInfo<BadFile>& info) {
                             std::string name = info.param.scene;
                             return name.substr(0, name.find('.'));
                         });

// A file missing from the named group is looked for in the others; a group
// that does not exist is a missing file, not a crash.
TEST(SceneGroupTest, OtherGroupsAreSearchedAndAnUnknownGroupIsAMissingFile)
{
    clearLog();
    Ogre::SceneManager* sceneMgr = root()->createSceneManager();
    Physics* physics = Physics::getSingletonPtr();
    physics->initWorld(sceneMgr);
    writeFile("elsewhere.scene", sceneFile("<nodes><node name=\"found\"/></nodes>"));
    Ogre::DotSceneLoader loader;
    loader.parseDotScene(true, "elsewhere.scene", Ogre::RGN_DEFAULT, sceneMgr, nullptr, "");
    EXPECT_TRUE(sceneMgr->hasSceneNode("found"));
    loader.parseDotScene(true, "nowhere.scene", "NoSuchGroup", sceneMgr, nullptr, "");
    EXPECT_EQ(1, countLog("[DotSceneLoader] Error creating TiXmlDocument"));
    delete physics;
    root()->destroySceneManager(sceneMgr);
}

// Nesting up to the limit is built, and what only looks deep (tags in a
// comment, '>' and "/>" inside quoted values, self-closed siblings) does
// not count towards it.
TEST(SceneNestingTest, ScenesUpToTheLimitAreBuilt)
{
    clearLog();
    Ogre::SceneManager* sceneMgr = root()->createSceneManager();
    Physics* physics = Physics::getSingletonPtr();
    physics->initWorld(sceneMgr);

    std::string body = "<!--";
    for (int i = 0; i < 300; ++i)
        body += "<node>";
    body += "--><nodes>";
    for (int i = 0; i < 300; ++i)
        body += "<node name=\"s" + std::to_string(i) + "\" note=\"<a>/>\"/>";
    const int nodeLevels = 256 - 2;   // below <scene> and <nodes>
    for (int i = 0; i < nodeLevels; ++i)
        body += "<node name=\"d" + std::to_string(i) + "\">";
    for (int i = 0; i < nodeLevels; ++i)
        body += "</node>";
    writeFile("limit.scene", sceneFile(body + "</nodes>"));

    Ogre::DotSceneLoader loader;
    loader.parseDotScene(true, "limit.scene", GROUP, sceneMgr, nullptr, "");
    EXPECT_EQ(std::vector<std::string>{}, linesOf("[DotSceneLoader] Error"));
    EXPECT_EQ(std::vector<std::string>{}, linesOf("[DotSceneLoader] The"));
    EXPECT_TRUE(sceneMgr->hasSceneNode("s299"));
    ASSERT_TRUE(sceneMgr->hasSceneNode("d" + std::to_string(nodeLevels - 1)));
    // The chain is whole: the deepest node is nodeLevels - 1 parents below d0.
    Ogre::SceneNode* node = sceneMgr->getSceneNode("d" + std::to_string(nodeLevels - 1));
    int steps = 0;
    while (node && node->getName() != "d0")
    {
        node = node->getParentSceneNode();
        ++steps;
    }
    EXPECT_EQ(nodeLevels - 1, steps);
    delete physics;
    root()->destroySceneManager(sceneMgr);
}

} // namespace
