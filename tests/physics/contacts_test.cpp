// Contacts: resting on a triangle mesh, collision filters, bodies without
// contact response, delivery between substeps, and world-less instances.
#include "physicsfixture.h"

#include "physics/physicseventargs.h"

TEST_F(PhysicsTest, SphereDroppedOnATriangleMeshComesToRestOnIt)
{
    Ogre::SceneNode* ground = node("ground", Ogre::Vector3::ZERO);
    physics->addStaticBody(ground, Physics::SHAPE_TRIMESH, TRACK.group, TRACK.mask, true);
    Ogre::SceneNode* ball = node("unitbox", Ogre::Vector3(1.3f, 4, -2.1f), Ogre::Vector3(0.8f));
    physics->addDynamicBody(ball, 1, Physics::SHAPE_SPHERE, PROJECTILE.group, PROJECTILE.mask, true);
    ContactRecorder recorder;
    physics->subscribe(&recorder);

    for (int frame = 0; frame < 5 * 60; ++frame)
        physics->stepSimulation(16);

    const Ogre::Real radius = 0.4f * std::sqrt(3.0f);
    EXPECT_NEAR(ball->getPosition().y, radius, 0.05f);  // the node follows the body
    // Landing on a triangle edge may roll it a little, never off the mesh.
    EXPECT_NEAR(ball->getPosition().x, 1.3f, 2.0f);
    EXPECT_NEAR(ball->getPosition().z, -2.1f, 2.0f);
    EXPECT_LT(physics->getLinearVelocity(ball).length(), 0.05f);
    EXPECT_TRUE(recorder.touched(ball, ground));
    EXPECT_EQ(recorder.lastSender, physics);
    physics->unsubscribeNow(&recorder);
}

TEST_F(PhysicsTest, FiltersDecideWhoMeetsAndResponseWhoIsStopped)
{
    // A box falls from above onto a static slab; whether they meet is the
    // filters' call, whether it stops is the slab's contact response.
    struct Row
    {
        const char* what;
        Filter faller;
        Filter slab;
        bool   slabResponds;
        bool   meets;
    };
    const Row rows[] = {
        {"chassis on track",      CHASSIS,    TRACK,      true,  true},
        {"wheel on track",        WHEEL,      TRACK,      true,  true},
        {"projectile on track",   PROJECTILE, TRACK,      true,  true},
        {"chassis in checkpoint", CHASSIS,    CHECKPOINT, false, true},
        {"wheel in checkpoint",   WHEEL,      CHECKPOINT, false, false},
        {"projectile in pickup",  PROJECTILE, CHECKPOINT, false, false},
        {"wheel on a chassis",    WHEEL,      CHASSIS,    true,  false},
    };
    for (const Row& row : rows)
    {
        physics->initWorld(sceneManager);
        ContactRecorder recorder;
        physics->subscribe(&recorder);
        Ogre::SceneNode* slab = node("unitbox", Ogre::Vector3::ZERO, Ogre::Vector3(6, 1, 6));
        physics->addStaticBody(slab, Physics::SHAPE_CONVEX, row.slab.group, row.slab.mask, row.slabResponds);
        Ogre::SceneNode* faller = node("unitbox", Ogre::Vector3(0, 3, 0));
        physics->addDynamicBody(faller, 1, Physics::SHAPE_BOX, row.faller.group, row.faller.mask, true);

        for (int frame = 0; frame < 3 * 60; ++frame)
            physics->stepSimulation(16);

        const bool stopped = faller->getPosition().y > 0.5f;
        EXPECT_EQ(recorder.touched(faller, slab), row.meets) << row.what;
        EXPECT_EQ(stopped, row.meets && row.slabResponds) << row.what << " y " << faller->getPosition().y;
        physics->unsubscribeNow(&recorder);
    }
}

TEST_F(PhysicsTest, RecordsArriveBeforeTheNextSubstep)
{
    Ogre::SceneNode* ground = node("ground", Ogre::Vector3::ZERO);
    physics->addStaticBody(ground, Physics::SHAPE_TRIMESH, TRACK.group, TRACK.mask, true);
    Ogre::SceneNode* shot = node("unitbox", Ogre::Vector3(0, 1.5f, 0));
    physics->addDynamicBody(shot, 1, Physics::SHAPE_CONVEX, PROJECTILE.group, PROJECTILE.mask, true);

    // Count substeps, and note the first substep after which Bullet holds a
    // contact point.
    static int ticks, firstTouchTick;
    ticks = 0;
    firstTouchTick = -1;
    bulletWorld()->setInternalTickCallback([](btDynamicsWorld* w, btScalar) {
        ++ticks;
        if (firstTouchTick < 0)
            for (int i = 0; i < w->getDispatcher()->getNumManifolds(); ++i)
                if (w->getDispatcher()->getManifoldByIndexInternal(i)->getNumContacts() > 0)
                    firstTouchTick = ticks;
    });

    // Like a projectile: the first record removes the body.
    struct Exploder : EventHandler
    {
        Physics* physics; Ogre::SceneNode* shot; int deliveredAtTick = -1;
        void handleEvent(Publisher*, IEventArgs* args) override
        {
            PhysicsEventArgs* c = static_cast<PhysicsEventArgs*>(args);
            if (deliveredAtTick < 0 && (c->nodeA == shot || c->nodeB == shot))
            {
                deliveredAtTick = ticks;
                physics->removeBody(shot);
            }
        }
    } exploder;
    exploder.physics = physics;
    exploder.shot = shot;
    physics->subscribe(&exploder);

    physics->stepSimulation(1000);  // one long frame: 60 substeps
    EXPECT_EQ(ticks, 60);
    ASSERT_GT(firstTouchTick, 0);
    EXPECT_EQ(exploder.deliveredAtTick, firstTouchTick);
    EXPECT_EQ(physics->findBody(shot), nullptr);
    EXPECT_EQ(bulletWorld()->getNumCollisionObjects(), 1);
    physics->unsubscribeNow(&exploder);
}

TEST_F(PhysicsTest, WorldlessInstancesNeverHearARace)
{
    // While the race's world exists every caller gets the race's instance.
    EXPECT_EQ(Physics::getSingletonPtr(), physics);

    // Objects made outside a race get an instance of their own each time.
    Physics* raceWorld = physics;
    delete raceWorld;
    Physics* display = Physics::getSingletonPtr();
    EXPECT_NE(Physics::getSingletonPtr(), display);
    EXPECT_FALSE(display->hasWorld());
    ContactRecorder displayCar;
    display->subscribe(&displayCar);
    display->stepSimulation(100);  // no world: nothing happens

    // The next race gets a fresh instance with its own world.
    physics = Physics::getSingletonPtr();
    physics->initWorld(sceneManager);
    EXPECT_NE(physics, display);
    EXPECT_EQ(Physics::getSingletonPtr(), physics);
    ContactRecorder raceCar;
    physics->subscribe(&raceCar);
    Ogre::SceneNode* ground = node("ground", Ogre::Vector3::ZERO);
    physics->addStaticBody(ground, Physics::SHAPE_TRIMESH, TRACK.group, TRACK.mask, true);
    Ogre::SceneNode* ball = node("unitbox", Ogre::Vector3(0, 1, 0));
    physics->addDynamicBody(ball, 1, Physics::SHAPE_SPHERE, CHASSIS.group, CHASSIS.mask, true);
    physics->stepSimulation(1000);

    EXPECT_FALSE(raceCar.pairs.empty());
    EXPECT_TRUE(displayCar.pairs.empty());
    // The display car leaves its instance when it goes; the instance is
    // then released by the next world.
    display->unsubscribeNow(&displayCar);
    physics->unsubscribeNow(&raceCar);
}

// A wheel launched across a ground of many small triangles: on the smooth
// mesh it rolls as it does on one plane of two triangles; on the plain mesh
// the triangles' edges kick it up and hold it back.
TEST_F(PhysicsTest, AWheelRollsAcrossTheEdgesOfASmoothMesh)
{
    struct Run { float bounce; float speed; };
    auto roll = [&](const char* mesh, int shape) {
        physics->initWorld(sceneManager);
        Ogre::SceneNode* ground = node(mesh, Ogre::Vector3::ZERO);
        physics->addStaticBody(ground, shape, TRACK.group, TRACK.mask, true);
        Ogre::SceneNode* wheel = node("unitbox", Ogre::Vector3(-8, 1, -6));
        physics->addDynamicBody(wheel, 1.0f, Physics::SHAPE_SPHERE, WHEEL.group, WHEEL.mask, true);
        for (int i = 0; i < 60; ++i)
            physics->stepSimulation(16);
        physics->setLinearVelocity(wheel, Ogre::Vector3(4, 0, 3).normalisedCopy(), 6.0f);
        Run run{0.0f, 0.0f};
        for (int i = 0; i < 120; ++i)
        {
            physics->stepSimulation(16);
            run.bounce = std::max(run.bounce, std::fabs(physics->getLinearVelocity(wheel).y));
        }
        const Ogre::Vector3 v = physics->getLinearVelocity(wheel);
        run.speed = Ogre::Vector2(v.x, v.z).length();
        return run;
    };
    const Run plane = roll("plane", Physics::SHAPE_TRIMESH);
    const Run smooth = roll("ground", Physics::SHAPE_SMOOTH_TRIMESH);
    const Run plain = roll("ground", Physics::SHAPE_TRIMESH);
    EXPECT_LT(smooth.bounce, plane.bounce + 0.02f);
    EXPECT_NEAR(smooth.speed, plane.speed, 0.05f * plane.speed);
    // The ground's edges do matter: the plain mesh bounces the wheel.
    EXPECT_GT(plain.bounce, smooth.bounce + 0.1f);
}
