// ============================================================================
// RigidBody: one Bullet rigid body made for one scene node, with its shape
// and the motion state that moves the node. Owned by Physics, which adds it
// to and removes it from the Bullet world; the body itself never touches the
// world. A Bullet collision object leads back to its RigidBody through its
// user pointer (fromCollisionObject).
// ============================================================================
#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>
#include <memory>
#include <string>

namespace Ogre { class SceneNode; }
class btCollisionObject;
class btRigidBody;
class CollisionShape;
class NodeMotionState;

class RigidBody
{
public:
    // A mass of 0 makes a static body.
    RigidBody(const std::string& name, Ogre::SceneNode* node,
              std::unique_ptr<CollisionShape> shape, float mass,
              float restitution, float friction,
              const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    ~RigidBody();

    RigidBody(const RigidBody&) = delete;
    RigidBody& operator=(const RigidBody&) = delete;

    const std::string& getName() const     { return name; }
    Ogre::SceneNode*   getRootNode() const { return node; }
    btRigidBody*       getBulletRigidBody() const { return body.get(); }
    CollisionShape*    getShape() const    { return shape.get(); }

    // The RigidBody a Bullet object belongs to, or null for any other object.
    static RigidBody* fromCollisionObject(const btCollisionObject* object);

    // Forces and torques applied during a frame act for the whole frame,
    // but Bullet clears them after every step call. holdFrameForces keeps
    // the totals gathered so far; reapplyFrameForces puts them back before
    // each further step call of the same frame.
    void holdFrameForces();
    void reapplyFrameForces();

private:
    std::string                      name;         // "RigidBody<n>", unique within one world
    Ogre::SceneNode*                 node;         // the node the body moves (not owned)
    std::unique_ptr<CollisionShape>  shape;        // owned; destroyed after the body
    std::unique_ptr<NodeMotionState> motionState;  // owned; destroyed after the body
    std::unique_ptr<btRigidBody>     body;         // owned; destroyed first
    Ogre::Vector3                    heldForce;    // this frame's total force (world frame)
    Ogre::Vector3                    heldTorque;   // this frame's total torque (world frame)
};
