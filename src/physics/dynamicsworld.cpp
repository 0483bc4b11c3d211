/*
 * Builds a Bullet discrete dynamics world and its collaborators, then tunes gravity, the collision
 * algorithms, continuous detection and the solver. The destructor frees the parts in the reverse
 * order of creation.
 */
#include "physics/dynamicsworld.h"

#include <BulletCollision/Gimpact/btGImpactCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

DynamicsWorld::DynamicsWorld()
{
    configuration.reset(new btDefaultCollisionConfiguration());
    // The dispatcher uses the configuration, so the configuration is created first.
    dispatcher.reset(new btCollisionDispatcher(configuration.get()));
    broadphase.reset(new btDbvtBroadphase());
    solver.reset(new btSequentialImpulseConstraintSolver());
    world.reset(new btDiscreteDynamicsWorld(dispatcher.get(), broadphase.get(), solver.get(),
                                            configuration.get()));
    world->setGravity(btVector3(0, -9.81f, 0));

    // Moving concave meshes need their own collision algorithm.
    btGImpactCollisionAlgorithm::registerAlgorithm(dispatcher.get());

    world->getDispatchInfo().m_useContinuous = true;
    btContactSolverInfo& info = world->getSolverInfo();
    // Forty solver iterations per substep, in place of Bullet's default.
    info.m_numIterations = 40;
    info.m_friction      = 0;
    info.m_solverMode    = 0;
}

DynamicsWorld::~DynamicsWorld()
{
    // The world uses every other part, so it goes first. The configuration, which the dispatcher
    // uses, goes last.
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    configuration.reset();
}
