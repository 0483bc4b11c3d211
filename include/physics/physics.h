// ============================================================================
// Physics: the physics world of one race. Wraps a Bullet dynamics world,
// builds a rigid body for any scene node carrying a mesh entity, steps at a
// fixed 60 Hz from the frame time, and publishes every new contact point as a
// PhysicsEventArgs to its subscribers between substeps. Callers address
// bodies by the scene node they were made for.
//
// Instances and ownership:
//  - getSingletonPtr() returns the instance that has a world; while none has
//    one, every call makes a new, world-less instance and makes it current.
//  - A world-less instance belongs to the Physics class. initWorld hands it to
//    its caller (the race's RaceWorld), which deletes it when the race ends.
//  - World-less instances never step and never publish, so whoever
//    subscribed to one never receives a race's records. They are reclaimed
//    by the next initWorld once nobody is subscribed to them any more (a
//    subscriber leaves with unsubscribeNow in its destructor), and at exit.
//  - The instance with the world owns every body, shape and constraint.
//    Deleting it (or calling initWorld again) destroys them all.
// ============================================================================
#pragma once

#include "physics/eventhandler.h"
#include "physics/physicseventargs.h"
#include "physics/publisher.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>
#include <memory>
#include <vector>

namespace Ogre { class SceneManager; class SceneNode; }
class btCollisionObject;
class btTypedConstraint;
class DynamicsWorld;
class RigidBody;
struct IEventArgs;

class Physics : public Publisher
{
public:
    // Shape codes for createRigidBody; any other value builds a box.
    enum ShapeType
    {
        SHAPE_TRIMESH  = 0,  // triangle mesh (static bodies)
        SHAPE_CONVEX   = 1,  // convex hull of the vertices
        SHAPE_GIMPACT  = 2,  // concave mesh that may move
        SHAPE_BOX      = 3,  // box fitted to the vertices
        SHAPE_SPHERE   = 4,  // sphere fitted to the vertices
        SHAPE_CYLINDER = 5,  // cylinder (along y) fitted to the vertices
        SHAPE_SMOOTH_TRIMESH = 6  // triangle mesh whose inner edges wheels roll over (static bodies)
    };

    static Physics* getSingletonPtr();
    ~Physics() override;

    // ---------------------------------------------------------- life cycle
    void initWorld(Ogre::SceneManager* sceneManager);
    void stepSimulation(unsigned long elapsedMs);
    bool hasWorld() const { return world != nullptr; }

    // ---------------------------------------------------------- bodies
    // The node's first attached object must be an Ogre::Entity with vertices
    // and the node's scale must not be zero; otherwise a "[Physics] " line is
    // logged and no body is made.
    void createRigidBody(Ogre::SceneNode* node, Ogre::Real mass, bool isStatic, int shape,
                         short group, short mask, bool hasContactResponse);
    void addStaticBody(Ogre::SceneNode* node, int shape, short group, short mask,
                       bool hasContactResponse);
    void addDynamicBody(Ogre::SceneNode* node, Ogre::Real mass, int shape, short group,
                        short mask, bool hasContactResponse);
    RigidBody* findBody(Ogre::SceneNode* node) const;
    void removeBody(Ogre::SceneNode* node);

    // ---------------------------------------------------------- per-body settings
    void setDamping(Ogre::SceneNode* node, Ogre::Real linear, Ogre::Real angular);
    void setGravity(Ogre::SceneNode* node, const Ogre::Vector3& acceleration);
    void setFriction(Ogre::SceneNode* node, Ogre::Real friction);
    void setRestitution(Ogre::SceneNode* node, Ogre::Real restitution);

    // ---------------------------------------------------------- velocities, forces, torques
    // Each wakes the body and applies direction * magnitude; the local forms
    // first rotate the direction by the body's world orientation.
    void setLinearVelocity(Ogre::SceneNode* node, const Ogre::Vector3& direction, Ogre::Real magnitude);
    void setLocalLinearVelocity(Ogre::SceneNode* node, const Ogre::Vector3& direction, Ogre::Real magnitude);
    void setAngularVelocity(Ogre::SceneNode* node, const Ogre::Vector3& direction, Ogre::Real magnitude);
    void setLocalAngularVelocity(Ogre::SceneNode* node, const Ogre::Vector3& direction, Ogre::Real magnitude);
    void applyForce(Ogre::SceneNode* node, const Ogre::Vector3& direction, Ogre::Real magnitude);
    void applyLocalForce(Ogre::SceneNode* node, const Ogre::Vector3& direction, Ogre::Real magnitude);
    void applyTorque(Ogre::SceneNode* node, const Ogre::Vector3& direction, Ogre::Real magnitude);
    void applyLocalTorque(Ogre::SceneNode* node, const Ogre::Vector3& direction, Ogre::Real magnitude);

    // ---------------------------------------------------------- queries (zero without a body)
    Ogre::Vector3 getLinearVelocity(Ogre::SceneNode* node) const;
    Ogre::Vector3 getAngularVelocity(Ogre::SceneNode* node) const;
    // True when a static body that stops projectiles (the track, the floor,
    // a scene's walls) crosses the straight line from `from` to `to`. Moving
    // bodies, gates and pickups do not count; false without a world.
    bool isStageBetween(const Ogre::Vector3& from, const Ogre::Vector3& to) const;

    // ---------------------------------------------------------- constraints
    // Wheel joint (btHinge2Constraint) between the chassis body of nodeA and
    // the wheel body of nodeB; anchor and axes in world coordinates; `spare`
    // is not used.
    void addHinge2Constraint(Ogre::SceneNode* nodeA, Ogre::SceneNode* nodeB,
                             const Ogre::Vector3& anchor, const Ogre::Vector3& axis1,
                             const Ogre::Vector3& axis2, const Ogre::Vector3& spare);
    // A six-degree-of-freedom joint with frames at the pivots; owned by the
    // world but not returned by findConstraint.
    void addSixDofConstraint(Ogre::SceneNode* nodeA, Ogre::SceneNode* nodeB,
                             const Ogre::Vector3& pivotA, const Ogre::Vector3& pivotB,
                             const Ogre::Vector3& linearLower, const Ogre::Vector3& linearUpper,
                             const Ogre::Vector3& angularLower, const Ogre::Vector3& angularUpper);
    btTypedConstraint* findConstraint(Ogre::SceneNode* node) const;
    void removeConstraintsOf(Ogre::SceneNode* node);
    void removeConstraint(btTypedConstraint* constraint);

    // ---------------------------------------------------------- contact capture
    // Called from Bullet's contact-added callback while this world steps.
    void onContactAdded(const btCollisionObject* objectA, const btCollisionObject* objectB);

    // The Bullet objects, for tests and benchmarks; null without a world.
    DynamicsWorld* getDynamicsWorld() const { return world.get(); }
    size_t getBodyCount() const { return bodies.size(); }

private:
    Physics();
    void destroyWorld();
    void dispatchEvents();
    void assertBodiesFinite() const;   // debug builds: every body's transform and velocity
    void applyTorqueCouple(RigidBody* body, const Ogre::Vector3& axis, Ogre::Real magnitude);
    Ogre::Vector3 toWorldFrame(RigidBody* body, const Ogre::Vector3& direction) const;

    std::unique_ptr<DynamicsWorld>  world;           // owned; null until initWorld
    int                             bodyCounter = 0; // names bodies "RigidBody<n>"; reset by initWorld
    Ogre::SceneManager*             sceneManager = nullptr; // given to initWorld (not owned)
    std::vector<RigidBody*>         bodies;          // owned, in creation order
    std::vector<btTypedConstraint*> constraints;     // owned: the wheel joints, in creation order
    std::vector<btTypedConstraint*> sixDofConstraints; // owned: joints findConstraint does not see
    std::vector<IEventArgs*>        contactQueue;    // owned: records of the running step call
};
