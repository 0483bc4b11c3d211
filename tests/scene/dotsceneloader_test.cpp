// The track loader against real files, a real scene graph and a real physics
// world: attribute conventions, node trees, entities and their bodies,
// lights, cameras, targets, particles, environment, and bad input.
#include "scene/dotsceneloader.h"

#include "physics/physics.h"
#include "physics/rigidbody.h"
#include "sceneenvironment.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <Ogre.h>
#include <gtest/gtest.h>

using namespace scenetest;
using Ogre::Quaternion;
using Ogre::Vector3;

namespace
{

// Fixture giving each test its own scene manager and physics world. The loader member lives for
// the whole test, so several parses in one test share it, and its name lists are read after the
// last one.
class DotSceneLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log is cleared first so that countLog sees only lines written by this test's parses,
        // not by an earlier test or by another fixture's setup.
        clearLog();
        sceneMgr = root()->createSceneManager();
        physics  = Physics::getSingletonPtr();
        // The physics world is built on the scene manager just created, so that manager must exist
        // before initWorld is called.
        physics->initWorld(sceneMgr);
    }

    void TearDown() override
    {
        // The physics world was handed sceneMgr in SetUp, so it is deleted while that manager
        // still exists and only then is the manager destroyed.
        delete physics;
        root()->destroySceneManager(sceneMgr);
    }

    // The path in front of the name is dropped by the loader.
    void load(const std::string& text, bool staticPhysics = true, Ogre::SceneNode* attach = nullptr,
              const std::string& prefix = "")
    {
        writeFile("test.scene", text);
        // A null attach node makes top-level nodes children of the scene manager's root node, and
        // a non-empty prefix is put in front of every node name. The staticPhysics flag alone
        // picks the kind of every entity body, as the static-attribute test shows.
        loader.parseDotScene(staticPhysics, "levels/old/test.scene", GROUP, sceneMgr, attach, prefix);
    }

    void loadNodes(const std::string& nodes, bool staticPhysics = true)
    {
        // Only the <nodes> block varies here; sceneFile supplies the enclosing scene element, and
        // its second argument, when given, becomes that element's attributes.
        load(sceneFile("<nodes>" + nodes + "</nodes>"), staticPhysics);
    }

    // Ogre throws for an unknown node name, so tests that expect a node to be absent ask
    // hasSceneNode instead of calling this.
    Ogre::SceneNode* node(const std::string& name) { return sceneMgr->getSceneNode(name); }

    Ogre::SceneManager*  sceneMgr = nullptr;
    Physics*             physics  = nullptr;
    // The loader's static and dynamic name lists hold only what the latest parse found; they are
    // not added up across parses.
    Ogre::DotSceneLoader loader;
};

::testing::AssertionResult sameRotation(const Quaternion& a, const Quaternion& b)
{
    // A tolerance of 0.05 degrees absorbs rounding from inputs such as 0.7071068, which is only
    // close to half the square root of two.
    if (a.equals(b, Ogre::Degree(0.05f)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.w << ", " << a.x << ", " << a.y << ", " << a.z
                                         << ") vs (" << b.w << ", " << b.x << ", " << b.y << ", " << b.z << ")";
}

// ------------------------------------------------------------------ header line

TEST_F(DotSceneLoaderTest, HeaderLineNamesOnlyThePresentAttributes)
{
    // An absent attribute is left out of the header, but one that is present with an empty value
    // is still named. In the third case ID="" produces "id , " between the version and the author.
    const struct { const char* attributes; const char* line; } cases[] = {
        {"", "[DotSceneLoader] Parsing dotScene file with version unknown"},
        {"formatVersion=\"1.0\" ID=\"7\" sceneManager=\"generic\" minOgreVersion=\"1.12\" author=\"Ann\"",
         "[DotSceneLoader] Parsing dotScene file with version 1.0, id 7, scene manager generic, "
         "min. Ogre version 1.12, author Ann"},
        {"author=\"Ann\" ID=\"\"", "[DotSceneLoader] Parsing dotScene file with version unknown, id , author Ann"},
    };
    for (const auto& c : cases)
    {
        // Each case parses again into the same scene manager, so the log is cleared to make the
        // exact-match count of 1 refer to this parse alone.
        clearLog();
        load(sceneFile("", c.attributes));
        EXPECT_EQ(1, countLog(c.line)) << c.attributes;
    }
}

// ------------------------------------------------------------------ nodes

TEST_F(DotSceneLoaderTest, NodeTransformsDefaultsAndInitialState)
{
    // "plain" has no transform children at all, and "moved" has a scale element that gives only x
    // and z, to show how a missing component is read.
    loadNodes("<node name=\"plain\"/>"
              "<node name=\"moved\"><position x=\"1\" y=\"2\" z=\"3\"/><scale x=\"2\" z=\"4\"/></node>");

    Ogre::SceneNode* plain = node("plain");
    EXPECT_EQ(Vector3::ZERO, plain->getPosition());
    EXPECT_EQ(Quaternion::IDENTITY, plain->getOrientation());
    EXPECT_EQ(Vector3::UNIT_SCALE, plain->getScale());
    // With no attach node, top-level nodes hang directly under the root node.
    EXPECT_EQ(sceneMgr->getRootSceneNode(), plain->getParentSceneNode());

    Ogre::SceneNode* moved = node("moved");
    EXPECT_EQ(Vector3(1, 2, 3), moved->getPosition());
    EXPECT_EQ(Vector3(2, 0, 4), moved->getScale());          // a missing component reads as 0
    EXPECT_EQ(Vector3(1, 2, 3), moved->getInitialPosition()); // setInitialState after each transform
    EXPECT_EQ(Vector3(2, 0, 4), moved->getInitialScale());
}

TEST_F(DotSceneLoaderTest, RotationForms)
{
    const Quaternion quarterY(Ogre::Degree(90), Vector3::UNIT_Y);
    // The angle-axis form takes degrees, and its axis need not be unit length: axis (0, 2, 0)
    // still gives the same quarter turn. A quaternion missing qw reads it as 0, so (0, 0, 1, 0) is
    // a half turn about Y. When both forms are present the quaternion wins, angleX/angleY/angleZ
    // are not read, and an empty element leaves the identity.
    const struct { const char* element; Quaternion expected; } cases[] = {
        {"<rotation qw=\"0.7071068\" qx=\"0\" qy=\"0.7071068\" qz=\"0\"/>", quarterY},
        {"<rotation axisX=\"0\" axisY=\"1\" axisZ=\"0\" angle=\"90\"/>", quarterY},
        {"<rotation axisX=\"0\" axisY=\"2\" axisZ=\"0\" angle=\"90\"/>", quarterY},
        {"<rotation qx=\"0\" qy=\"1\" qz=\"0\"/>", Quaternion(0, 0, 1, 0)},         // missing qw is 0
        {"<rotation qw=\"1\" qx=\"0\" axisX=\"1\" angle=\"90\"/>", Quaternion::IDENTITY}, // quaternion form first
        {"<rotation angleX=\"30\" angleY=\"40\" angleZ=\"50\"/>", Quaternion::IDENTITY},
        {"<rotation/>", Quaternion::IDENTITY},
    };
    // Nodes are named r0, r1 and so on by case index, so each expected rotation is checked against
    // the node built from its own element, and a failure prints the element.
    std::string nodes;
    for (size_t i = 0; i < std::size(cases); ++i)
        nodes += "<node name=\"r" + std::to_string(i) + "\">" + cases[i].element + "</node>";
    loadNodes(nodes);

    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(sameRotation(cases[i].expected, node("r" + std::to_string(i))->getOrientation()))
            << cases[i].element;
    // 90 degrees about Y turns the node's -Z (forward) onto -X.
    EXPECT_TRUE((node("r1")->getOrientation() * Vector3::NEGATIVE_UNIT_Z).positionEquals(Vector3::NEGATIVE_UNIT_X));
}

TEST_F(DotSceneLoaderTest, NodeNamesTakeThePrefixAndEmptyNamesStayUnnamed)
{
    // The prefix applies to nested nodes as well as top-level ones, and the parent link between
    // them is kept under the prefixed names.
    load(sceneFile("<nodes><node name=\"a\"><node name=\"b\"/></node></nodes>"), true, nullptr, "car1_");
    ASSERT_TRUE(sceneMgr->hasSceneNode("car1_a"));
    EXPECT_EQ(node("car1_a"), node("car1_b")->getParentSceneNode());
    EXPECT_FALSE(sceneMgr->hasSceneNode("a"));

    // The root's child count is taken first because the earlier parse in this test already added
    // "car1_a" under the root.
    const size_t before = sceneMgr->getRootSceneNode()->numChildren();
    // Both a node with no name attribute and one with an empty name are built, each as a separate
    // child of the root.
    loadNodes("<node/><node name=\"\"/>");
    EXPECT_EQ(before + 2, sceneMgr->getRootSceneNode()->numChildren());
}

TEST_F(DotSceneLoaderTest, NodesElementPlacesTheAttachNodeAndParentsTopLevelNodes)
{
    Ogre::SceneNode* track = sceneMgr->getRootSceneNode()->createChildSceneNode("track");
    // Position, rotation and scale placed directly inside <nodes>, outside any node, transform the
    // attach node rather than any node in the file.
    load(sceneFile("<nodes><node name=\"top\"/>"
                   "<position x=\"5\"/><rotation axisX=\"0\" axisY=\"1\" axisZ=\"0\" angle=\"90\"/>"
                   "<scale x=\"2\" y=\"2\" z=\"2\"/></nodes>"),
         true, track);

    EXPECT_EQ(track, node("top")->getParentSceneNode());
    EXPECT_EQ(Vector3(5, 0, 0), track->getInitialPosition());
    EXPECT_TRUE(sameRotation(Quaternion(Ogre::Degree(90), Vector3::UNIT_Y), track->getInitialOrientation()));
    EXPECT_EQ(Vector3(2, 2, 2), track->getInitialScale());
    // The root node itself stays at the origin; only the attach node takes the <nodes> transform.
    EXPECT_EQ(Vector3::ZERO, sceneMgr->getRootSceneNode()->getPosition());
}

// Child nodes are built before the node's own entities: when both use one
// entity name, the child's wins and the parent's is the one reported.
TEST_F(DotSceneLoaderTest, ChildNodesAreBuiltBeforeEntities)
{
    loadNodes("<node name=\"parent\"><entity name=\"shared\" meshFile=\"box.mesh\"/>"
              "<node name=\"child\"><entity name=\"shared\" meshFile=\"box.mesh\"/></node></node>");
    EXPECT_EQ(node("child"), sceneMgr->getEntity("shared")->getParentSceneNode());
    // numAttachedObjects counts movable objects, not child nodes, so 0 means the parent's own
    // "shared" entity failed, even though "child" still hangs under it.
    EXPECT_EQ(0u, node("parent")->numAttachedObjects());
    EXPECT_EQ(1, countLog("[DotSceneLoader] Error loading an entity!"));
}

// ------------------------------------------------------------------ entities and bodies

TEST_F(DotSceneLoaderTest, EntityIsBuiltWithMaterialShadowsAndUserData)
{
    // The material must already exist under that name before the parse, because the entity takes
    // it by name.
    Ogre::MaterialManager::getSingleton().create("Test/Red", GROUP);
    loadNodes("<node name=\"n\"><entity name=\"crate\" meshFile=\"box.mesh\" materialFile=\"Test/Red\""
              " castShadows=\"false\"><userDataReference id=\"barrel-7\"/></entity>"
              "<entity name=\"plain\" meshFile=\"box.mesh\"><userDataReference/></entity></node>");

    Ogre::Entity* crate = sceneMgr->getEntity("crate");
    EXPECT_EQ(node("n"), crate->getParentSceneNode());
    EXPECT_EQ("Test/Red", crate->getSubEntity(0)->getMaterialName());
    EXPECT_FALSE(crate->getCastShadows());
    EXPECT_EQ("barrel-7", Ogre::any_cast<Ogre::String>(crate->getUserObjectBindings().getUserAny()));

    Ogre::Entity* plain = sceneMgr->getEntity("plain");
    EXPECT_TRUE(plain->getCastShadows());
    EXPECT_EQ("", Ogre::any_cast<Ogre::String>(plain->getUserObjectBindings().getUserAny()));
    // The prefix match counts every loader line, so a result of 1 shows that a userDataReference
    // without an id is stored as an empty string without logging anything.
    EXPECT_EQ(1, countLog("[DotSceneLoader] ", true)); // the header line only
}

TEST_F(DotSceneLoaderTest, PolySurfaceNamesGetBodiesOnlyWhenNumberedFromFive)
{
    // Only names that start with "polySurface" can lose their body, so "mypolySurface1" and
    // "polySurfac" keep theirs. Judging by the cases, only the character right after the prefix
    // decides: "polySurface52" gets a body but "polySurface12" does not, so the number is not
    // compared as a whole, and a bare "polySurface" gets none.
    const struct { const char* name; bool body; } cases[] = {
        {"polySurface5", true}, {"polySurface52", true}, {"Wall", true},
        {"polySurface1", false}, {"polySurface", false}, {"polySurface12", false},
        {"polySurfac", true}, {"mypolySurface1", true},
    };
    std::string nodes;
    for (const auto& c : cases)
        nodes += std::string("<node name=\"") + c.name + "\"><entity name=\"" + c.name + "\" meshFile=\"box.mesh\"/></node>";
    loadNodes(nodes);

    for (const auto& c : cases)
        EXPECT_EQ(c.body, physics->findBody(node(c.name)) != nullptr) << c.name;
}

TEST_F(DotSceneLoaderTest, StaticAttributeFillsTheListsButTheParseFlagPicksTheBodyKind)
{
    // Only lowercase "true" counts as static: "TRUE" and "false" go to the dynamic list, and an
    // entity with no static attribute goes to the static list.
    const char* nodes = "<node name=\"A\"><entity name=\"A\" meshFile=\"box.mesh\" static=\"true\"/></node>"
                        "<node name=\"B\"><entity name=\"B\" meshFile=\"box.mesh\" static=\"false\"/></node>"
                        "<node name=\"C\"><entity name=\"C\" meshFile=\"box.mesh\"/></node>"
                        "<node name=\"D\"><entity name=\"D\" meshFile=\"box.mesh\" static=\"TRUE\"/></node>";
    for (bool staticPhysics : {true, false})
    {
        SCOPED_TRACE(staticPhysics ? "static parse" : "dynamic parse");
        // Calling TearDown and SetUp gives each pass a new scene manager and physics world, so
        // names such as "A" can be built again. On the first pass this replaces the fixture's own
        // setup.
        TearDown();
        SetUp();
        loadNodes(nodes, staticPhysics);
        EXPECT_EQ((std::vector<Ogre::String>{"A", "C"}), loader.getStaticObjects());
        EXPECT_EQ((std::vector<Ogre::String>{"B", "D"}), loader.getDynamicObjects());
        for (const char* name : {"A", "B", "C", "D"})
        {
            RigidBody* body = physics->findBody(node(name));
            ASSERT_NE(nullptr, body) << name;
            btRigidBody* bullet = body->getBulletRigidBody();
            // Every body follows the parse flag, not the attribute: in a static parse even "B" and
            // "D" are static, and in a dynamic parse even "A" and "C" move.
            EXPECT_EQ(staticPhysics, bullet->isStaticObject()) << name;
            if (!staticPhysics)
            {
                // An inverse mass of 1 means each dynamic body is given a mass of 1.
                EXPECT_FLOAT_EQ(1.0f, bullet->getInvMass()) << name;
            }
        }
    }
}

// ------------------------------------------------------------------ lights and cameras

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

TEST_F(DotSceneLoaderTest, LightTypesFlagsAndProperties)
{
    // "Spot" with a capital S is not recognised as a spotlight, and "off" has no type at all; both
    // come out as point lights. Visibility is true only for the exact text "true" or when the
    // attribute is absent, so "TRUE" and "1" hide the light.
    loadNodes("<node name=\"lamps\">"
              "<light name=\"spot\" type=\"spot\" castShadows=\"false\">"
              "  <position x=\"1\" y=\"2\" z=\"3\"/><normal y=\"-1\"/>"
              "  <colourDiffuse r=\"1\" g=\"0.5\" b=\"0.25\"/><colourSpecular r=\"0.1\" g=\"0.2\" b=\"0.3\" a=\"0.4\"/>"
              "  <lightRange inner=\"20\" outer=\"40\"/><lightAttenuation range=\"100\" constant=\"1\" linear=\"0.5\"/>"
              "</light>"
              "<light name=\"point\" type=\"point\"/><light name=\"radPoint\" type=\"radPoint\"/>"
              "<light name=\"sun\" type=\"directional\" visible=\"true\"/>"
              "<light name=\"odd\" type=\"Spot\" visible=\"TRUE\"/>"
              "<light name=\"off\" visible=\"1\"/>"
              "</node>");

    Ogre::Light* spot = sceneMgr->getLight("spot");
    EXPECT_EQ(node("lamps"), spot->getParentSceneNode());
    EXPECT_EQ(Ogre::Light::LT_SPOTLIGHT, spot->getType());
    EXPECT_TRUE(spot->getVisible());
    EXPECT_FALSE(spot->getCastShadows());
    EXPECT_EQ(Vector3(1, 2, 3), spot->getPosition());
    // The normal element sets the light's direction; given only y = -1 it points straight down.
    EXPECT_EQ(Vector3(0, -1, 0), spot->getDirection());
    EXPECT_EQ(Ogre::ColourValue(1, 0.5f, 0.25f, 1), spot->getDiffuseColour());
    EXPECT_EQ(Ogre::ColourValue(0.1f, 0.2f, 0.3f, 0.4f), spot->getSpecularColour());
    // The lightRange inner and outer values are read as degrees. The falloff is not given, so it
    // stays 1, and the quadratic attenuation, also not given, reads as 0.
    EXPECT_FLOAT_EQ(20, Ogre::Degree(spot->getSpotlightInnerAngle()).valueDegrees());
    EXPECT_FLOAT_EQ(40, Ogre::Degree(spot->getSpotlightOuterAngle()).valueDegrees());
    EXPECT_FLOAT_EQ(1, spot->getSpotlightFalloff());
    EXPECT_FLOAT_EQ(100, spot->getAttenuationRange());
    EXPECT_FLOAT_EQ(1, spot->getAttenuationConstant());
    EXPECT_FLOAT_EQ(0.5f, spot->getAttenuationLinear());
    EXPECT_FLOAT_EQ(0, spot->getAttenuationQuadric());

    const struct { const char* name; Ogre::Light::LightTypes type; bool visible; } cases[] = {
        {"point", Ogre::Light::LT_POINT, true},       {"radPoint", Ogre::Light::LT_POINT, true},
        {"sun", Ogre::Light::LT_DIRECTIONAL, true},    {"odd", Ogre::Light::LT_POINT, false},
        {"off", Ogre::Light::LT_POINT, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.type, sceneMgr->getLight(c.name)->getType()) << c.name;
        EXPECT_EQ(c.visible, sceneMgr->getLight(c.name)->getVisible()) << c.name;
    }
}

TEST_F(DotSceneLoaderTest, OnlyTheFirstSceneLevelLightAndCameraAreBuiltUnattached)
{
    // Lights and cameras placed directly in the scene element, outside <nodes>, are built without
    // a node, and only the first of each kind is read; "second" and "eye2" never exist.
    load(sceneFile("<light name=\"first\" type=\"directional\"><position x=\"4\"/></light><light name=\"second\"/>"
                   "<camera name=\"eye\"/><camera name=\"eye2\"/>"));
    ASSERT_TRUE(sceneMgr->hasLight("first"));
    EXPECT_FALSE(sceneMgr->getLight("first")->isAttached());
    EXPECT_EQ(Vector3(4, 0, 0), sceneMgr->getLight("first")->getPosition());
    EXPECT_FALSE(sceneMgr->hasLight("second"));
    ASSERT_TRUE(sceneMgr->hasCamera("eye"));
    EXPECT_FALSE(sceneMgr->getCamera("eye")->isAttached());
    EXPECT_FALSE(sceneMgr->hasCamera("eye2"));
}

TEST_F(DotSceneLoaderTest, CameraPropertiesAndDefaults)
{
    // "chase" sets every camera property, "plain" sets none, and "flat" gives only a far clipping
    // distance.
    loadNodes("<node name=\"rig\">"
              "<camera name=\"chase\" fov=\"60\" aspectRatio=\"2\" projectionType=\"orthographic\">"
              "  <clipping near=\"0.5\" far=\"800\"/><position y=\"3\" z=\"10\"/>"
              "  <rotation axisX=\"1\" axisY=\"0\" axisZ=\"0\" angle=\"-10\"/></camera>"
              "<camera name=\"plain\"/>"
              "<camera name=\"flat\"><clipping far=\"50\"/></camera>"
              "</node>");

    Ogre::Camera* chase = sceneMgr->getCamera("chase");
    EXPECT_EQ(node("rig"), chase->getParentSceneNode());
    EXPECT_FLOAT_EQ(60, Ogre::Degree(chase->getFOVy()).valueDegrees());
    EXPECT_FLOAT_EQ(2, chase->getAspectRatio());
    EXPECT_EQ(Ogre::PT_ORTHOGRAPHIC, chase->getProjectionType());
    EXPECT_FLOAT_EQ(0.5f, chase->getNearClipDistance());
    EXPECT_FLOAT_EQ(800, chase->getFarClipDistance());
    EXPECT_EQ(Vector3(0, 3, 10), chase->getPosition());
    EXPECT_TRUE(sameRotation(Quaternion(Ogre::Degree(-10), Vector3::UNIT_X), chase->getOrientation()));

    Ogre::Camera* plain = sceneMgr->getCamera("plain");
    // A camera without fov or aspectRatio gets 45 degrees and about 4/3, within 1e-5 of 1.3333.
    EXPECT_FLOAT_EQ(45, Ogre::Degree(plain->getFOVy()).valueDegrees());
    EXPECT_NEAR(1.3333, plain->getAspectRatio(), 1e-5);
    EXPECT_EQ(Ogre::PT_PERSPECTIVE, plain->getProjectionType());

    // A clipping element without "near" would put the near plane on the eye,
    // which the engine refuses: the camera keeps its own and the rest loads.
    Ogre::Camera* flat = sceneMgr->getCamera("flat");
    EXPECT_GT(flat->getNearClipDistance(), 0);
    EXPECT_FLOAT_EQ(50, flat->getFarClipDistance());
    EXPECT_EQ(1, countLog("[DotSceneLoader] Camera 'flat' has a near clip distance of 0", true));
}

#pragma GCC diagnostic pop

// Lights and cameras are not protected: a name already in use stops the
// parse with the engine's exception, keeping what was built before it.
TEST_F(DotSceneLoaderTest, DuplicateLightOrCameraNameThrowsAfterBuildingWhatCameBefore)
{
    // The same name is used on both nodes "one" and "two", so the second light or camera is the
    // one that throws.
    for (const char* element : {"light", "camera"})
    {
        SCOPED_TRACE(element);
        TearDown();
        // Each element type needs a new scene manager, because the light or camera named "same"
        // from the previous pass would still exist.
        SetUp();
        const std::string dup = std::string("<") + element + " name=\"same\"/>";
        // The parse is called directly rather than through load so that EXPECT_THROW can wrap it;
        // the exception leaves the loader between "two" and "three".
        writeFile("test.scene", sceneFile("<nodes><node name=\"one\">" + dup + "</node>"
                                          "<node name=\"two\"><entity name=\"crate\" meshFile=\"box.mesh\"/>" + dup +
                                          "</node><node name=\"three\"/></nodes>"));
        EXPECT_THROW(loader.parseDotScene(true, "test.scene", GROUP, sceneMgr, nullptr, ""),
                     Ogre::ItemIdentityException);
        // Everything built before the throw stays: node "one", the crate on "two" and its body.
        // Node "three" comes after the throw and is never created.
        EXPECT_TRUE(sceneMgr->hasSceneNode("one"));
        EXPECT_TRUE(sceneMgr->hasEntity("crate"));
        EXPECT_NE(nullptr, physics->findBody(node("two")));
        EXPECT_FALSE(sceneMgr->hasSceneNode("three"));
    }
}

// ------------------------------------------------------------------ targets and particles

TEST_F(DotSceneLoaderTest, LookAndTrackTargets)
{
    // "lost" names a node that does not exist, and "aimless" gives neither a node name nor a
    // position; none of these nodes stops the rest from loading.
    loadNodes("<node name=\"target\"><position x=\"10\"/></node>"
              "<node name=\"byName\"><lookTarget nodeName=\"target\"/></node>"
              "<node name=\"byPoint\"><lookTarget relativeTo=\"world\"><position z=\"10\"/>"
              "  <localDirection x=\"1\"/></lookTarget></node>"
              "<node name=\"tracker\"><trackTarget nodeName=\"target\"><localDirection z=\"1\"/>"
              "  <offset y=\"2\"/></trackTarget></node>"
              "<node name=\"lost\"><lookTarget nodeName=\"nowhere\"/><trackTarget nodeName=\"nowhere\"/></node>"
              "<node name=\"aimless\"><lookTarget/></node>");

    // Worked case: "byName" is at the origin and "target" is at (10, 0, 0), so the default local
    // direction -Z is turned onto +X.
    EXPECT_TRUE((node("byName")->getOrientation() * Vector3::NEGATIVE_UNIT_Z).positionEquals(Vector3::UNIT_X));
    // "byPoint" looks at the world point (0, 0, 10) along its own +X, so its orientation maps +X
    // onto +Z.
    EXPECT_TRUE((node("byPoint")->getOrientation() * Vector3::UNIT_X).positionEquals(Vector3::UNIT_Z));

    Ogre::SceneNode* tracker = node("tracker");
    EXPECT_EQ(node("target"), tracker->getAutoTrackTarget());
    EXPECT_EQ(Vector3::UNIT_Z, tracker->getAutoTrackLocalDirection());
    EXPECT_EQ(Vector3(0, 2, 0), tracker->getAutoTrackOffset());

    EXPECT_EQ(1, countLog("[DotSceneLoader] Error processing a look target!"));
    EXPECT_EQ(1, countLog("[DotSceneLoader] Error processing a track target!"));
    EXPECT_EQ(1, countLog("[DotSceneLoader] A look target needs a nodeName or a <position>; skipped"));
    // After a failed or skipped target, the node keeps the identity orientation.
    EXPECT_EQ(Quaternion::IDENTITY, node("lost")->getOrientation());
    EXPECT_EQ(Quaternion::IDENTITY, node("aimless")->getOrientation());
}

TEST_F(DotSceneLoaderTest, ParticleSystemsFromTemplates)
{
    // Particle templates belong to the global manager and outlive each test's scene manager, so
    // the template is created only if it is not already there.
    if (!Ogre::ParticleSystemManager::getSingleton().getTemplate("Test/Sparks"))
        Ogre::ParticleSystemManager::getSingleton().createTemplate("Test/Sparks", GROUP);
    loadNodes("<node name=\"fx\"><particleSystem name=\"sparks\" file=\"Test/Sparks\"/>"
              "<particleSystem name=\"smoke\" file=\"No/Such/Template\"/></node>");

    ASSERT_TRUE(sceneMgr->hasParticleSystem("sparks"));
    EXPECT_EQ(node("fx"), sceneMgr->getParticleSystem("sparks")->getParentSceneNode());
    // A system whose template does not exist is logged once and skipped, without stopping the
    // node's other content.
    EXPECT_FALSE(sceneMgr->hasParticleSystem("smoke"));
    EXPECT_EQ(1, countLog("[DotSceneLoader] Error creating a particle system!"));
}

// ------------------------------------------------------------------ environment

TEST_F(DotSceneLoaderTest, EnvironmentFogSkiesAndAmbient)
{
    // Materials also outlive the scene manager, so the sky material is created only when missing.
    if (!Ogre::MaterialManager::getSingleton().resourceExists("Test/Sky", GROUP))
        Ogre::MaterialManager::getSingleton().create("Test/Sky", GROUP);
    // All three sky kinds use one material here. The linear fog reads linearStart and linearEnd,
    // and expDensity is kept as the fog density.
    load(sceneFile("<environment>"
                   "<fog mode=\"linear\" linearStart=\"50\" linearEnd=\"400\" expDensity=\"0.01\">"
                   "  <colourDiffuse r=\"0.5\" g=\"0.6\" b=\"0.7\"/></fog>"
                   "<skyBox material=\"Test/Sky\" distance=\"300\" drawFirst=\"false\"/>"
                   "<skyDome material=\"Test/Sky\" curvature=\"5\" tiling=\"3\"/>"
                   "<skyPlane material=\"Test/Sky\" planeX=\"0.6\" planeY=\"-0.8\" planeD=\"700\" tiling=\"4\"/>"
                   "<clipping near=\"1\" far=\"2\"/>"
                   "<colourAmbient r=\"0.2\" g=\"0.3\" b=\"0.4\"/>"
                   "<colourBackground r=\"1\"/>"
                   "</environment>"));

    EXPECT_EQ(Ogre::FOG_LINEAR, sceneMgr->getFogMode());
    EXPECT_EQ(Ogre::ColourValue(0.5f, 0.6f, 0.7f), sceneMgr->getFogColour());
    EXPECT_FLOAT_EQ(0.01f, sceneMgr->getFogDensity());
    EXPECT_FLOAT_EQ(50, sceneMgr->getFogStart());
    EXPECT_FLOAT_EQ(400, sceneMgr->getFogEnd());
    EXPECT_EQ(Ogre::ColourValue(0.2f, 0.3f, 0.4f), sceneMgr->getAmbientLight());

    EXPECT_TRUE(sceneMgr->isSkyBoxEnabled());
    EXPECT_FLOAT_EQ(300, sceneMgr->getSkyBoxGenParameters().skyBoxDistance);
    EXPECT_TRUE(sceneMgr->isSkyDomeEnabled());
    EXPECT_FLOAT_EQ(5, sceneMgr->getSkyDomeGenParameters().skyDomeCurvature);
    EXPECT_FLOAT_EQ(3, sceneMgr->getSkyDomeGenParameters().skyDomeTiling);
    // No distance or segment count is given for the dome, so 4000 and 16 are the values used when
    // the file is silent.
    EXPECT_FLOAT_EQ(4000, sceneMgr->getSkyDomeGenParameters().skyDomeDistance);
    EXPECT_EQ(16, sceneMgr->getSkyDomeGenParameters().skyDomeXSegments);
    EXPECT_TRUE(sceneMgr->isSkyPlaneEnabled());
    // The plane's scale and bow are not in the file either, so they come out as 1000 and 0; the
    // tiling of 4 is read.
    EXPECT_FLOAT_EQ(1000, sceneMgr->getSkyPlaneGenParameters().skyPlaneScale);
    EXPECT_FLOAT_EQ(0, sceneMgr->getSkyPlaneGenParameters().skyPlaneBow);
    EXPECT_FLOAT_EQ(4, sceneMgr->getSkyPlaneGenParameters().skyPlaneTiling);
    // The plane mesh is centred on the plane's point nearest the origin,
    // -d * normal: with the normal (0.6, -0.8, 0) and d 700, (-420, 560, 0).
    auto* sky = static_cast<Ogre::Entity*>(sceneMgr->getSkyPlaneNode()->getAttachedObject(0));
    EXPECT_TRUE(sky->getMesh()->getBounds().getCenter().positionEquals(Vector3(-420, 560, 0), 0.01f))
        << sky->getMesh()->getBounds().getCenter();
}

TEST_F(DotSceneLoaderTest, FogModesAndDefaults)
{
    // Mode names are matched case-sensitively: "EXP" is not recognised and leaves fog off, the
    // same as no mode at all.
    const struct { const char* fog; Ogre::FogMode mode; } cases[] = {
        {"<fog/>", Ogre::FOG_NONE},             {"<fog mode=\"none\"/>", Ogre::FOG_NONE},
        {"<fog mode=\"exp\"/>", Ogre::FOG_EXP},  {"<fog mode=\"exp2\"/>", Ogre::FOG_EXP2},
        {"<fog mode=\"EXP\"/>", Ogre::FOG_NONE}, {"<fog mode=\"linear\"/>", Ogre::FOG_LINEAR},
    };
    for (const auto& c : cases)
    {
        // Every case parses into the same scene manager. Because each fog element sets all fog
        // values afresh, white, 0.001, 0 and 1 appear after every case, even after an earlier
        // case.
        load(sceneFile(std::string("<environment>") + c.fog + "</environment>"));
        EXPECT_EQ(c.mode, sceneMgr->getFogMode()) << c.fog;
        EXPECT_EQ(Ogre::ColourValue::White, sceneMgr->getFogColour()) << c.fog;
        EXPECT_FLOAT_EQ(0.001f, sceneMgr->getFogDensity()) << c.fog;
        EXPECT_FLOAT_EQ(0, sceneMgr->getFogStart()) << c.fog;
        EXPECT_FLOAT_EQ(1, sceneMgr->getFogEnd()) << c.fog;
    }
}

// ------------------------------------------------------------------ bad content inside a file

TEST_F(DotSceneLoaderTest, BadContentIsLoggedAndSkippedWithoutLosingTheRest)
{
    // This file mixes an unknown attribute, a non-numeric coordinate, unknown elements, a mesh
    // that does not exist and a duplicate entity name, with a valid node at the end.
    loadNodes("<node name=\"first\" colour=\"blue\"><position x=\"abc\" y=\"2\"/><wibble/>"
              "  <entity name=\"crate\" meshFile=\"box.mesh\"/></node>"
              "<node name=\"ghost\"><entity name=\"ghost\" meshFile=\"missing.mesh\"><userDataReference id=\"x\"/></entity></node>"
              "<node name=\"again\"><entity name=\"crate\" meshFile=\"box.mesh\"/></node>"
              "<node name=\"last\"><entity name=\"last\" meshFile=\"box.mesh\"/></node>"
              "<mystery/>");

    EXPECT_EQ(Vector3(0, 2, 0), node("first")->getPosition()); // not a number reads as 0
    EXPECT_EQ(node("first"), sceneMgr->getEntity("crate")->getParentSceneNode());
    EXPECT_TRUE(sceneMgr->hasSceneNode("ghost"));
    EXPECT_FALSE(sceneMgr->hasEntity("ghost"));
    // The second "crate" fails on the name clash, so node "again" gets neither an entity nor a
    // body.
    EXPECT_EQ(0u, node("again")->numAttachedObjects());
    EXPECT_EQ(nullptr, physics->findBody(node("again")));
    EXPECT_EQ(node("last"), sceneMgr->getEntity("last")->getParentSceneNode());
    // "last" comes after both failures and still gets its entity and body, so one bad entity does
    // not stop the parse.
    EXPECT_NE(nullptr, physics->findBody(node("last")));
    // Only the missing mesh and the duplicate name log an error; the unknown attribute and the
    // unknown elements leave no error line.
    EXPECT_EQ(2, countLog("[DotSceneLoader] Error loading an entity!"));
    // Names enter the static list even when the entity then fails, so "ghost" is listed and
    // "crate" appears twice.
    EXPECT_EQ((std::vector<Ogre::String>{"crate", "ghost", "crate", "last"}), loader.getStaticObjects());
}

TEST_F(DotSceneLoaderTest, NameListsHoldTheLastParseOnlyAndGetPropertyIsEmpty)
{
    loadNodes("<node name=\"a\"><entity name=\"a\" meshFile=\"box.mesh\" static=\"false\"/></node>");
    // The second parse reuses the loader, yet the lists then hold only "b": the dynamic "a" from
    // the first parse is gone.
    loadNodes("<node name=\"b\"><entity name=\"b\" meshFile=\"box.mesh\"/></node>");
    EXPECT_EQ(std::vector<Ogre::String>{"b"}, loader.getStaticObjects());
    EXPECT_TRUE(loader.getDynamicObjects().empty());
    // getProperty returns an empty string here, even for an entity that this parse built.
    EXPECT_EQ("", loader.getProperty("b", "mass"));
}

} // namespace
