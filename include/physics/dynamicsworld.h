// ============================================================================
// DynamicsWorld: the Bullet objects of one simulated world, created together
// and destroyed in reverse order (world, solver, broad-phase, dispatcher,
// configuration). Owned by Physics. Bodies and constraints must be taken out
// before the world goes; Physics does that.
// ============================================================================
#pragma once

#include <memory>

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;

class DynamicsWorld
{
public:
    // Gravity (0, -9.81, 0), dynamic AABB tree broad-phase, GImpact meshes
    // enabled, continuous collision on, 40 solver iterations, no solver mode
    // flags.
    DynamicsWorld();
    ~DynamicsWorld();

    DynamicsWorld(const DynamicsWorld&) = delete;
    DynamicsWorld& operator=(const DynamicsWorld&) = delete;

    btDiscreteDynamicsWorld* getBulletWorld() const { return world.get(); }

private:
    std::unique_ptr<btDefaultCollisionConfiguration>     configuration;  // owned
    std::unique_ptr<btCollisionDispatcher>               dispatcher;     // owned
    std::unique_ptr<btBroadphaseInterface>               broadphase;     // owned (dynamic AABB tree)
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;         // owned
    std::unique_ptr<btDiscreteDynamicsWorld>             world;          // owned; destroyed first
};
