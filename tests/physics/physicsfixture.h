// A real Ogre root without a render system (buffers in system memory), a
// scene manager per test, meshes built in code, and a physics world per
// test. Log lines are captured so tests can check what was reported.
#pragma once

#include "core/headlessengine.h"
#include "logcapture.h"
#include "physics/dynamicsworld.h"
#include "physics/physics.h"
#include "physics/rigidbody.h"

#include <OgreLogManager.h>
#include <OgreManualObject.h>
#include <OgreMeshManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Collision filters the game uses (group, mask).
struct Filter { short group; short mask; };
const Filter TRACK      = {short(0xFFDF), 0x0020};
const Filter CHECKPOINT = {0x0002, 0x0008};
const Filter PROJECTILE = {0x0022, 0x0040};
const Filter CHASSIS    = {short(0xFFFB), 0x0002};
const Filter WHEEL      = {short(0xFFA1), 0x0004};

class PhysicsTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        engine = new HeadlessEngine();
        root = engine->getRoot();
        makeBoxMesh("unitbox", 0.5f, Ogre::Vector3::ZERO);
        makeBoxMesh("offsetbox", 0.5f, Ogre::Vector3(0, 2, 0));
        makeGridMesh("ground", 40, 20.0f);
        makeGridMesh("plane", 1, 20.0f);
        Ogre::MeshManager::getSingleton().createManual("empty", Ogre::RGN_DEFAULT);
    }
    static void TearDownTestSuite()
    {
        delete engine;
        engine = nullptr;
        root = nullptr;
    }

protected:
    void SetUp() override
    {
        sceneManager = root->createSceneManager();
        physics = Physics::getSingletonPtr();
        physics->initWorld(sceneManager);
    }
    void TearDown() override
    {
        delete physics;
        root->destroySceneManager(sceneManager);
    }

    // A node at `position` carrying an entity of `mesh`.
    Ogre::SceneNode* node(const std::string& mesh, const Ogre::Vector3& position,
                          const Ogre::Vector3& scale = Ogre::Vector3::UNIT_SCALE)
    {
        Ogre::SceneNode* n = sceneManager->getRootSceneNode()->createChildSceneNode(position);
        n->setScale(scale);
        n->attachObject(sceneManager->createEntity(mesh));
        return n;
    }

    btDiscreteDynamicsWorld* bulletWorld() const
    {
        return physics->getDynamicsWorld()->getBulletWorld();
    }

    static void makeBoxMesh(const std::string& name, float half, const Ogre::Vector3& centre)
    {
        Ogre::SceneManager* sm = root->createSceneManager();
        Ogre::ManualObject* mo = sm->createManualObject();
        mo->begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
        for (int i = 0; i < 8; ++i)
            mo->position(centre + Ogre::Vector3(i & 1 ? half : -half, i & 2 ? half : -half,
                                                i & 4 ? half : -half));
        const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
        for (const auto& f : faces)
            mo->triangle(f[0], f[1], f[2]);
        mo->end();
        mo->convertToMesh(name);
        sm->destroyManualObject(mo);
        root->destroySceneManager(sm);
    }

    // A flat square of cells x cells quads in the y = 0 plane, `size` wide.
    static void makeGridMesh(const std::string& name, int cells, float size)
    {
        Ogre::SceneManager* sm = root->createSceneManager();
        Ogre::ManualObject* mo = sm->createManualObject();
        mo->begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
        const float step = size / cells;
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x)
                mo->position(-size / 2 + x * step, 0, -size / 2 + z * step);
        for (int z = 0; z < cells; ++z)
            for (int x = 0; x < cells; ++x)
            {
                const Ogre::uint32 a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
                mo->triangle(a, c, b);
                mo->triangle(b, c, d);
            }
        mo->end();
        mo->convertToMesh(name);
        sm->destroyManualObject(mo);
        root->destroySceneManager(sm);
    }

    static HeadlessEngine* engine;
    static Ogre::Root*     root;     // the engine's

    Ogre::SceneManager* sceneManager = nullptr;
    Physics*            physics = nullptr;
    LogCapture          log;      // the engine's log while the test runs (the suite's engine exists first)
};

// Collects the pairs of nodes of every record it receives.
class ContactRecorder : public EventHandler
{
public:
    void handleEvent(Publisher* sender, IEventArgs* args) override;
    bool touched(Ogre::SceneNode* a, Ogre::SceneNode* b) const
    {
        for (const auto& p : pairs)
            if ((p.first == a && p.second == b) || (p.first == b && p.second == a))
                return true;
        return false;
    }
    std::vector<std::pair<Ogre::SceneNode*, Ogre::SceneNode*>> pairs;
    Publisher* lastSender = nullptr;
};
