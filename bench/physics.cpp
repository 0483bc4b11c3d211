// Cost of the physics world in a race-sized scene, printed as medians.
//
//  1. Physics::stepSimulation(16) against Bullet's own stepSimulation on the
//     same bodies, interleaved in the same run, as a ratio (the cost of our
//     layer: contact capture, records, publishing).
//  2. Physics::stepSimulation(16) with 0, 50 and 200 projectiles in flight,
//     every record published to every subscriber: median per call.
//
// The scene: a static triangle-mesh track of 20,000 triangles, two cars of
// five bodies (chassis and four wheels on wheel joints), 40 solver
// iterations, the game's collision filters. Projectiles are launched at the
// track from above and relaunched after a second, so they keep arriving.
//
//   build/bench/bench_physics            (runs from anywhere, ~1 minute)
#include "physics/physics.h"
#include "physics/dynamicsworld.h"
#include "physics/rigidbody.h"

#include "core/headlessengine.h"

#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
    // These group and mask pairs are passed, as they stand, to addStaticBody and addDynamicBody as
    // each body's collision group and mask.
    const short TRACK_GROUP = short(0xFFDF),      TRACK_MASK = 0x0020;
    const short CHASSIS_GROUP = short(0xFFFB),    CHASSIS_MASK = 0x0002;
    const short WHEEL_GROUP = short(0xFFA1),      WHEEL_MASK = 0x0004;
    const short PROJECTILE_GROUP = 0x0022,        PROJECTILE_MASK = 0x0040;
    // The grid has 101 x 101 vertices, 10,201 in all, shared by neighbouring quads.
    const int   TRACK_CELLS = 100;                // 100 x 100 quads = 20,000 triangles
    const float TRACK_SIZE = 300.0f;

    using Clock = std::chrono::steady_clock;

    // Takes the vector by value, so the sort leaves the caller's samples alone. An even count
    // returns the upper middle: four values give index 2. An empty vector gives 0.
    double median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }

    // Builds the meshes "benchbox" and "benchtrack" once. Race's node() and constructor create
    // entities from them by name, so this must run before any Race. The manual objects are
    // destroyed once converted; the meshes stay.
    void makeMeshes(Ogre::SceneManager* sm)
    {
        Ogre::ManualObject* box = sm->createManualObject();
        box->begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
        // The bits of i pick the corner: bit 0 x, bit 1 y, bit 2 z. For example, i = 6 (binary
        // 110) gives (-0.5, 0.5, 0.5).
        for (int i = 0; i < 8; ++i)
            box->position(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        // Two triangles for each of the cube's six faces, as indices into the eight corners above.
        const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
        for (const auto& f : faces)
            box->triangle(f[0], f[1], f[2]);
        box->end();
        box->convertToMesh("benchbox");
        sm->destroyManualObject(box);

        Ogre::ManualObject* track = sm->createManualObject();
        track->begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
        // With these values, step is 3 units, so vertices run from -150 to 150 on both axes.
        const float step = TRACK_SIZE / TRACK_CELLS;
        for (int z = 0; z <= TRACK_CELLS; ++z)
            for (int x = 0; x <= TRACK_CELLS; ++x)
            {
                const float px = -TRACK_SIZE / 2 + x * step, pz = -TRACK_SIZE / 2 + z * step;
                // The height swings between -1.5 and 1.5 so the trimesh is not flat. The column at
                // px = 0 stays at height 0, since sin(0) is 0.
                track->position(px, 1.5f * std::sin(px / 20) * std::cos(pz / 25), pz);
            }
        for (int z = 0; z < TRACK_CELLS; ++z)
            for (int x = 0; x < TRACK_CELLS; ++x)
            {
                // Rows are TRACK_CELLS + 1 = 101 vertices long. b is a's right neighbour, c is the
                // vertex above a in the next row, and d is c's right neighbour. For x = 0, z = 1:
                // a = 101, b = 102, c = 202, d = 203.
                const Ogre::uint32 a = z * (TRACK_CELLS + 1) + x, b = a + 1, c = a + TRACK_CELLS + 1, d = c + 1;
                // The quad is split along its b-c diagonal, and both triangles keep the same
                // winding.
                track->triangle(a, c, b);
                track->triangle(b, c, d);
            }
        track->end();
        track->convertToMesh("benchtrack");
        sm->destroyManualObject(track);
    }

    // Does what a world object's handler does first with every record.
    struct Listener : EventHandler
    {
        Physics*         physics = nullptr;
        Ogre::SceneNode* own = nullptr;
        long             hits = 0;
        void handleEvent(Publisher* sender, IEventArgs* args) override
        {
            // Records from any other publisher are dropped before the cast, so the cast only sees
            // Physics's records.
            if (sender != physics)
                return;
            PhysicsEventArgs* c = static_cast<PhysicsEventArgs*>(args);
            if (c->nodeA == own || c->nodeB == own)
                ++hits;
        }
    };

    // Each Race initialises the Physics singleton's world and deletes it in its destructor, so
    // main keeps one Race alive at a time, each in its own scope.
    struct Race
    {
        Ogre::SceneManager*            sm;
        Physics*                       physics;
        std::vector<Ogre::SceneNode*>  projectiles;
        std::vector<Listener>          listeners;
        // A fixed seed makes the launch spots and directions repeat from run to run.
        std::mt19937                   random{7};
        long                           steps = 0;

        Ogre::SceneNode* node(const char* mesh, const Ogre::Vector3& at, const Ogre::Vector3& scale)
        {
            Ogre::SceneNode* n = sm->getRootSceneNode()->createChildSceneNode(at);
            n->setScale(scale);
            n->attachObject(sm->createEntity(mesh));
            return n;
        }

        void addCar(const Ogre::Vector3& at)
        {
            // The chassis is the unit cube scaled to 2 x 0.6 x 4, with mass 100.
            Ogre::SceneNode* chassis = node("benchbox", at, Ogre::Vector3(2, 0.6f, 4));
            physics->addDynamicBody(chassis, 100, Physics::SHAPE_CONVEX, CHASSIS_GROUP, CHASSIS_MASK, true);
            // Kept awake so the standing cars still cost solver time at every step.
            physics->findBody(chassis)->getBulletRigidBody()->setActivationState(DISABLE_DEACTIVATION);
            listeners.emplace_back();
            listeners.back().own = chassis;
            // Wheels sit 1.3 to each side, 0.4 below and 1.5 fore and aft of the chassis centre.
            const Ogre::Vector3 corners[4] = {{-1.3f, -0.4f, 1.5f}, {1.3f, -0.4f, 1.5f},
                                              {-1.3f, -0.4f, -1.5f}, {1.3f, -0.4f, -1.5f}};
            for (const Ogre::Vector3& c : corners)
            {
                Ogre::SceneNode* wheel = node("benchbox", at + c, Ogre::Vector3(0.5f));
                // The wheel is drawn as a box but simulated as a sphere, with mass 10.
                physics->addDynamicBody(wheel, 10, Physics::SHAPE_SPHERE, WHEEL_GROUP, WHEEL_MASK, true);
                physics->setFriction(wheel, 0.91f);
                physics->setRestitution(wheel, 0);
                physics->setDamping(wheel, 0.01f, 0.01f);
                physics->findBody(wheel)->getBulletRigidBody()->setActivationState(DISABLE_DEACTIVATION);
                physics->addHinge2Constraint(chassis, wheel, at + c, Ogre::Vector3::UNIT_Y,
                                             Ogre::Vector3::UNIT_X, Ogre::Vector3::ZERO);
            }
        }

        // Moves the shot to a random x and z in [-40, 40] at height 6, then sends it off again.
        void launch(Ogre::SceneNode* shot)
        {
            std::uniform_real_distribution<float> spread(-40, 40);
            btRigidBody* rb = physics->findBody(shot)->getBulletRigidBody();
            btTransform t(btQuaternion::getIdentity(), btVector3(spread(random), 6, spread(random)));
            // The body's transform, its interpolation transform and its motion state are all set,
            // so no copy of the old place is left.
            rb->setWorldTransform(t);
            rb->setInterpolationWorldTransform(t);
            rb->getMotionState()->setWorldTransform(t);
            // Given a normalised direction and 40. Before normalising, the vertical part is always
            // -40 and each side part lies within ±40, so the shot always heads down. (0, -40, 0)
            // points straight down.
            physics->setLinearVelocity(shot, Ogre::Vector3(spread(random), -40, spread(random)).normalisedCopy(), 40);
        }

        Race(Ogre::SceneManager* sceneManager, int projectileCount) : sm(sceneManager)
        {
            physics = Physics::getSingletonPtr();
            physics->initWorld(sm);
            Ogre::SceneNode* track = sm->getRootSceneNode()->createChildSceneNode("I'm Track");
            track->attachObject(sm->createEntity("benchtrack"));
            physics->addStaticBody(track, Physics::SHAPE_TRIMESH, TRACK_GROUP, TRACK_MASK, true);
            addCar(Ogre::Vector3(-6, 3, 0));
            addCar(Ogre::Vector3(6, 3, 0));
            for (int i = 0; i < projectileCount; ++i)
            {
                Ogre::SceneNode* shot = node("benchbox", Ogre::Vector3(0, 6, 0), Ogre::Vector3(0.3f));
                physics->addDynamicBody(shot, 1, Physics::SHAPE_CONVEX, PROJECTILE_GROUP, PROJECTILE_MASK, true);
                // The weak gravity of 0.1 along +Y, with no damping, keeps the shots flying nearly
                // straight.
                physics->setGravity(shot, Ogre::Vector3(0, 0.1f, 0));
                physics->setDamping(shot, 0, 0);
                projectiles.push_back(shot);
                launch(shot);
                listeners.emplace_back();
                listeners.back().own = shot;
            }
            // Eight gates and four pickups listen too.
            for (int i = 0; i < 12; ++i)
                listeners.emplace_back();
            // Subscribing only after every emplace_back matters: a vector that grows moves its
            // elements and would leave Physics holding stale pointers.
            for (Listener& l : listeners)
            {
                l.physics = physics;
                physics->subscribe(&l);
            }
        }

        ~Race()
        {
            // Every listener is unsubscribed before the Physics it subscribed to is deleted.
            // clearScene drops the nodes and entities, but the meshes stay for the next Race.
            for (Listener& l : listeners)
                physics->unsubscribeNow(&l);
            delete physics;
            sm->clearScene();
        }

        // Relaunch each projectile about once a second, staggered.
        void relaunch()
        {
            // Projectile i relaunches when steps + i is a multiple of 60. At step 59, for example,
            // only i = 1 relaunches. Sixty steps of 16 ms is about 0.96 s.
            ++steps;
            for (size_t i = 0; i < projectiles.size(); ++i)
                if ((steps + static_cast<long>(i)) % 60 == 0)
                    launch(projectiles[i]);
        }
    };

    double timeCall(const std::function<void()>& f)
    {
        const auto t0 = Clock::now();
        f();
        // Wall time of one call, in microseconds.
        return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    }
}

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // each figure shows as it is measured, piped or not
    HeadlessEngine engine;                      // its log kept in memory
    Ogre::Root* root = engine.getRoot();
    Ogre::SceneManager* sm = root->createSceneManager();
    makeMeshes(sm);

    // ---------------------------------------------------------- 1. layer against raw Bullet
    {
        Race race(sm, 0);
        btDiscreteDynamicsWorld* world = race.physics->getDynamicsWorld()->getBulletWorld();
        // 120 untimed steps, about 1.9 s of simulated time, let the cars settle on the track
        // before any timing.
        for (int i = 0; i < 120; ++i)
            race.physics->stepSimulation(16);
        std::vector<double> ours, raw;
        // Forty blocks of 50 calls alternate the two series, so shifts in the machine's load fall
        // on both alike. Each series gets 2000 samples.
        for (int block = 0; block < 40; ++block)
        {
            for (int i = 0; i < 50; ++i)
                ours.push_back(timeCall([&] { race.physics->stepSimulation(16); }));
            // Bullet alone: no contact callback, no records, same bodies and time.
            ContactAddedCallback saved = gContactAddedCallback;
            // Cleared only for the raw block and restored right after it, so the next block of
            // Physics::stepSimulation runs with the callback again.
            gContactAddedCallback = nullptr;
            for (int i = 0; i < 50; ++i)
                raw.push_back(timeCall([&] { world->stepSimulation(0.016f, 1, 1.0f / 60.0f); }));
            gContactAddedCallback = saved;
        }
        const double o = median(ours), r = median(raw);
        std::printf("race world, 0 projectiles: Physics::stepSimulation(16) median %.1f us, "
                    "raw Bullet median %.1f us, ratio %.3f (goal <= 1.15)\n", o, r, o / r);
    }

    // ---------------------------------------------------------- 2. projectiles in flight
    std::printf("%-12s %-18s %-14s %s\n", "projectiles", "median us/step", "records/step", "subscribers");
    // Each count builds a fresh Race with its own projectiles and listeners.
    for (int count : {0, 50, 200})
    {
        Race race(sm, count);
        long records = 0;
        struct Counter : EventHandler
        {
            long* n;
            void handleEvent(Publisher*, IEventArgs*) override { ++*n; }
        } counter;
        counter.n = &records;
        race.physics->subscribe(&counter);
        for (int i = 0; i < 120; ++i)
        {
            race.relaunch();
            race.physics->stepSimulation(16);
        }
        // Reset after the warm-up, so the count covers only the 2000 timed steps.
        records = 0;
        std::vector<double> times;
        const int steps = 2000;
        for (int i = 0; i < steps; ++i)
        {
            race.relaunch();
            times.push_back(timeCall([&] { race.physics->stepSimulation(16); }));
        }
        race.physics->unsubscribeNow(&counter);
        // The subscriber count is 2 car listeners + count shot listeners + 12. For 200 shots that
        // is 214; the Counter is not included.
        std::printf("%-12d %-18.1f %-14.1f %zu\n", count, median(times),
                    static_cast<double>(records) / steps, race.listeners.size());
    }

    root->destroySceneManager(sm);
    return 0;
}
