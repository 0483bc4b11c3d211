// Stepping, body names, shapes and degenerate input of the physics world.
#include "physicsfixture.h"

#include "physics/collisionshape.h"

#include <OgreEntity.h>


TEST_F(PhysicsTest, StepCallsFollowTheFrameTime)
{
    // Substeps run by one frame in a fresh world. A frame up to 1/60 s makes
    // one call that only feeds Bullet's accumulator; a longer one makes one
    // call per started 1/60 s, and together they run as many whole substeps
    // as fit in the frame: the world never runs ahead of the clock.
    struct Row { unsigned long ms; int substeps; };
    const Row rows[] = {{0, 0}, {16, 0}, {17, 1}, {33, 1}, {34, 2}, {50, 3}, {1000, 60}};
    for (const Row& row : rows)
    {
        physics->initWorld(sceneManager);
        static int ticks;
        ticks = 0;
        bulletWorld()->setInternalTickCallback([](btDynamicsWorld*, btScalar) { ++ticks; });
        physics->stepSimulation(row.ms);
        EXPECT_EQ(ticks, row.substeps) << row.ms << " ms";
    }
}

TEST_F(PhysicsTest, BodyNamesRestartInEveryWorld)
{
    Ogre::SceneNode* a = node("unitbox", Ogre::Vector3(0, 0, 0));
    Ogre::SceneNode* b = node("unitbox", Ogre::Vector3(3, 0, 0));
    physics->addStaticBody(a, Physics::SHAPE_BOX, TRACK.group, TRACK.mask, true);
    physics->addDynamicBody(b, 1, Physics::SHAPE_BOX, CHASSIS.group, CHASSIS.mask, true);
    ASSERT_TRUE(physics->findBody(a) && physics->findBody(b));
    EXPECT_EQ(physics->findBody(a)->getName(), "RigidBody0");
    EXPECT_EQ(physics->findBody(b)->getName(), "RigidBody1");

    // A new world of the same instance forgets the old bodies.
    physics->initWorld(sceneManager);
    EXPECT_EQ(physics->findBody(a), nullptr);
    EXPECT_EQ(bulletWorld()->getNumCollisionObjects(), 0);
    physics->addStaticBody(b, Physics::SHAPE_BOX, TRACK.group, TRACK.mask, true);
    EXPECT_EQ(physics->findBody(b)->getName(), "RigidBody0");

    // So does the next race's instance.
    delete physics;
    physics = Physics::getSingletonPtr();
    physics->initWorld(sceneManager);
    physics->addStaticBody(a, Physics::SHAPE_BOX, TRACK.group, TRACK.mask, true);
    EXPECT_EQ(physics->findBody(a)->getName(), "RigidBody0");
}

TEST_F(PhysicsTest, ShapeCodesBuildTheirShapes)
{
    struct Row { int code; int bulletType; };
    const Row rows[] = {
        {Physics::SHAPE_TRIMESH,  TRIANGLE_MESH_SHAPE_PROXYTYPE},
        {Physics::SHAPE_SMOOTH_TRIMESH, TRIANGLE_MESH_SHAPE_PROXYTYPE},
        {Physics::SHAPE_CONVEX,   CONVEX_HULL_SHAPE_PROXYTYPE},
        {Physics::SHAPE_GIMPACT,  GIMPACT_SHAPE_PROXYTYPE},
        {Physics::SHAPE_BOX,      BOX_SHAPE_PROXYTYPE},
        {Physics::SHAPE_SPHERE,   SPHERE_SHAPE_PROXYTYPE},
        {Physics::SHAPE_CYLINDER, CYLINDER_SHAPE_PROXYTYPE},
        {9,                       BOX_SHAPE_PROXYTYPE},
        {-1,                      BOX_SHAPE_PROXYTYPE},
    };
    for (const Row& row : rows)
    {
        Ogre::SceneNode* n = node("unitbox", Ogre::Vector3::ZERO);
        physics->addStaticBody(n, row.code, TRACK.group, TRACK.mask, true);
        RigidBody* body = physics->findBody(n);
        ASSERT_NE(body, nullptr) << "code " << row.code;
        EXPECT_EQ(body->getShape()->getInnerShape()->getShapeType(), row.bulletType) << "code " << row.code;
    }
}

TEST_F(PhysicsTest, FittedShapesFollowTheNodeScaleAndTheMeshCentre)
{
    // A unit box scaled (2, 1, 4): the box is 2 x 1 x 4, the sphere's radius
    // reaches the corners.
    Ogre::SceneNode* boxNode = node("unitbox", Ogre::Vector3::ZERO, Ogre::Vector3(2, 1, 4));
    physics->addDynamicBody(boxNode, 1, Physics::SHAPE_BOX, CHASSIS.group, CHASSIS.mask, true);
    const btBoxShape* box = static_cast<const btBoxShape*>(physics->findBody(boxNode)->getShape()->getInnerShape());
    const btVector3 half = box->getHalfExtentsWithMargin();
    EXPECT_NEAR(half.x(), 1.0, 1e-4);
    EXPECT_NEAR(half.y(), 0.5, 1e-4);
    EXPECT_NEAR(half.z(), 2.0, 1e-4);

    Ogre::SceneNode* ballNode = node("unitbox", Ogre::Vector3::ZERO, Ogre::Vector3(2, 1, 4));
    physics->addDynamicBody(ballNode, 1, Physics::SHAPE_SPHERE, CHASSIS.group, CHASSIS.mask, true);
    const btSphereShape* ball = static_cast<const btSphereShape*>(physics->findBody(ballNode)->getShape()->getInnerShape());
    EXPECT_NEAR(ball->getRadius(), std::sqrt(1.0 + 0.25 + 4.0), 1e-4);

    // A mesh built around (0, 2, 0): the box sits there on the body, so its
    // bounds in the world are those of the mesh.
    Ogre::SceneNode* offset = node("offsetbox", Ogre::Vector3(10, 0, 0));
    physics->addStaticBody(offset, Physics::SHAPE_BOX, TRACK.group, TRACK.mask, true);
    btVector3 lo, hi;
    physics->findBody(offset)->getBulletRigidBody()->getAabb(lo, hi);
    EXPECT_NEAR((lo.y() + hi.y()) / 2, 2.0, 1e-3);
    EXPECT_NEAR((lo.x() + hi.x()) / 2, 10.0, 1e-3);
}

TEST_F(PhysicsTest, DegenerateInputIsLoggedAndMakesNoBody)
{
    Ogre::SceneNode* bare = sceneManager->getRootSceneNode()->createChildSceneNode();
    Ogre::SceneNode* manual = sceneManager->getRootSceneNode()->createChildSceneNode();
    manual->attachObject(sceneManager->createManualObject());
    Ogre::SceneNode* empty = node("empty", Ogre::Vector3::ZERO);
    Ogre::SceneNode* flat = node("unitbox", Ogre::Vector3::ZERO, Ogre::Vector3(1, 0, 1));
    Ogre::SceneNode* gridAsBox = node("ground", Ogre::Vector3::ZERO, Ogre::Vector3(0, 0, 0));

    struct Row { Ogre::SceneNode* node; int shape; const char* says; };
    const Row rows[] = {
        {bare,      Physics::SHAPE_BOX,     "no entity"},
        {manual,    Physics::SHAPE_CONVEX,  "no entity"},
        {empty,     Physics::SHAPE_TRIMESH, "no vertices"},
        {empty,     Physics::SHAPE_BOX,     "no vertices"},
        {flat,      Physics::SHAPE_BOX,     "scale"},
        {gridAsBox, Physics::SHAPE_SPHERE,  "scale"},
    };
    for (const Row& row : rows)
    {
        log.lines.clear();
        physics->addDynamicBody(row.node, 1, row.shape, CHASSIS.group, CHASSIS.mask, true);
        EXPECT_EQ(physics->findBody(row.node), nullptr) << row.says;
        EXPECT_TRUE(log.contains("[Physics] ")) << row.says;
        EXPECT_TRUE(log.contains(row.says)) << row.says;
    }
    EXPECT_EQ(physics->getBodyCount(), 0u);

    // The next good body still gets the first name.
    Ogre::SceneNode* good = node("unitbox", Ogre::Vector3::ZERO);
    physics->addStaticBody(good, Physics::SHAPE_BOX, TRACK.group, TRACK.mask, true);
    EXPECT_EQ(physics->findBody(good)->getName(), "RigidBody0");
    physics->stepSimulation(100);
}

TEST_F(PhysicsTest, LocalVelocitiesForcesAndTorquesTurnWithTheBody)
{
    // The body is turned a quarter about y: its local x points along world -z.
    struct Row
    {
        const char* what;
        void (*op)(Physics*, Ogre::SceneNode*);  // applies UNIT_X with magnitude 60
        Ogre::Vector3 linear;   // expected direction of the linear velocity after one step, or zero
        Ogre::Vector3 angular;  // expected direction of the angular velocity, or zero
    };
    const Ogre::Vector3 minusZ = Ogre::Vector3::NEGATIVE_UNIT_Z;
    const Row rows[] = {
        {"setLinearVelocity",       [](Physics* p, Ogre::SceneNode* n) { p->setLinearVelocity(n, Ogre::Vector3::UNIT_X, 60); },       Ogre::Vector3::UNIT_X, Ogre::Vector3::ZERO},
        {"setLocalLinearVelocity",  [](Physics* p, Ogre::SceneNode* n) { p->setLocalLinearVelocity(n, Ogre::Vector3::UNIT_X, 60); },  minusZ,                Ogre::Vector3::ZERO},
        {"setAngularVelocity",      [](Physics* p, Ogre::SceneNode* n) { p->setAngularVelocity(n, Ogre::Vector3::UNIT_X, 60); },      Ogre::Vector3::ZERO,   Ogre::Vector3::UNIT_X},
        {"setLocalAngularVelocity", [](Physics* p, Ogre::SceneNode* n) { p->setLocalAngularVelocity(n, Ogre::Vector3::UNIT_X, 60); }, Ogre::Vector3::ZERO,   minusZ},
        {"applyForce",              [](Physics* p, Ogre::SceneNode* n) { p->applyForce(n, Ogre::Vector3::UNIT_X, 60); },              Ogre::Vector3::UNIT_X, Ogre::Vector3::ZERO},
        {"applyLocalForce",         [](Physics* p, Ogre::SceneNode* n) { p->applyLocalForce(n, Ogre::Vector3::UNIT_X, 60); },         minusZ,                Ogre::Vector3::ZERO},
        {"applyTorque",             [](Physics* p, Ogre::SceneNode* n) { p->applyTorque(n, Ogre::Vector3::UNIT_X, 60); },             Ogre::Vector3::ZERO,   Ogre::Vector3::UNIT_X},
        {"applyLocalTorque",        [](Physics* p, Ogre::SceneNode* n) { p->applyLocalTorque(n, Ogre::Vector3::UNIT_X, 60); },        Ogre::Vector3::ZERO,   minusZ},
    };
    for (const Row& row : rows)
    {
        physics->initWorld(sceneManager);
        Ogre::SceneNode* n = node("unitbox", Ogre::Vector3::ZERO);
        n->setOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));
        physics->addDynamicBody(n, 1, Physics::SHAPE_SPHERE, CHASSIS.group, CHASSIS.mask, true);
        physics->setGravity(n, Ogre::Vector3::ZERO);
        physics->setDamping(n, 0, 0);
        row.op(physics, n);
        physics->stepSimulation(17);

        const Ogre::Vector3 v = physics->getLinearVelocity(n);
        const Ogre::Vector3 w = physics->getAngularVelocity(n);
        if (row.linear == Ogre::Vector3::ZERO)
            EXPECT_LT(v.length(), 1e-3) << row.what;
        else
            EXPECT_GT(v.normalisedCopy().dotProduct(row.linear), 0.999) << row.what << " " << v;
        if (row.angular == Ogre::Vector3::ZERO)
            EXPECT_LT(w.length(), 1e-3) << row.what;
        else
            EXPECT_GT(w.normalisedCopy().dotProduct(row.angular), 0.999) << row.what << " " << w;
    }
    // A node without a body reads as still.
    Ogre::SceneNode* none = sceneManager->getRootSceneNode()->createChildSceneNode();
    EXPECT_EQ(physics->getLinearVelocity(none), Ogre::Vector3::ZERO);
    physics->applyLocalTorque(none, Ogre::Vector3::UNIT_Y, 5);
}

TEST_F(PhysicsTest, ForcesOfAFrameActForTheWholeFrame)
{
    // A force and a torque applied once per frame, as the car controller
    // drives, act in every substep of that frame: the speed and spin gained
    // per simulated second are the same at any frame rate.
    struct Row { unsigned long frameMs; int frames; };
    const Row rows[] = {{16, 60}, {34, 30}, {100, 10}, {250, 4}};
    float spinPerSecond = 0.0f;
    for (const Row& row : rows)
    {
        physics->initWorld(sceneManager);
        static int substeps;
        substeps = 0;
        bulletWorld()->setInternalTickCallback([](btDynamicsWorld*, btScalar) { ++substeps; });
        Ogre::SceneNode* n = node("unitbox", Ogre::Vector3::ZERO);
        physics->addDynamicBody(n, 2, Physics::SHAPE_SPHERE, CHASSIS.group, CHASSIS.mask, true);
        physics->setGravity(n, Ogre::Vector3::ZERO);
        physics->setDamping(n, 0, 0);
        for (int i = 0; i < row.frames; ++i)
        {
            physics->applyForce(n, Ogre::Vector3::UNIT_X, 10);
            physics->applyTorque(n, Ogre::Vector3::UNIT_Y, 1);
            physics->stepSimulation(row.frameMs);
        }
        const float simulated = substeps / 60.0f;
        ASSERT_GT(simulated, 0.5f) << row.frameMs << " ms frames";
        // 10 N on 2 kg: 5 m/s for every simulated second.
        EXPECT_NEAR(physics->getLinearVelocity(n).x / simulated, 5.0f, 0.1f) << row.frameMs << " ms frames";
        const float spin = physics->getAngularVelocity(n).y / simulated;
        if (spinPerSecond == 0.0f)
            spinPerSecond = spin;
        EXPECT_GT(spin, 0.0f) << row.frameMs << " ms frames";
        EXPECT_NEAR(spin, spinPerSecond, 0.02f * spinPerSecond) << row.frameMs << " ms frames";
    }
}
