/*
 * Builds a Bullet rigid body for a scene node and owns it along with its shape and a motion state
 * made from the node and the start pose. The body's user pointer points back at this object, so
 * fromCollisionObject can map Bullet's collision objects to their RigidBody. holdFrameForces saves
 * the force and torque the body has gathered, and reapplyFrameForces applies them again later.
 */
#include "physics/rigidbody.h"

#include "physics/collisionshape.h"
#include "physics/nodemotionstate.h"

#include <btBulletDynamicsCommon.h>

RigidBody::RigidBody(const std::string& name, Ogre::SceneNode* node,
                     std::unique_ptr<CollisionShape> shapeIn, float mass,
                     float restitution, float friction,
                     const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
    : name(name), node(node), shape(std::move(shapeIn)),
      heldForce(Ogre::Vector3::ZERO), heldTorque(Ogre::Vector3::ZERO)
{
    // Bullet takes the quaternion as x, y, z, w. The components are passed by name, so their order
    // is right whatever order Ogre stores them in.
    const btTransform startPose(btQuaternion(orientation.x, orientation.y, orientation.z, orientation.w),
                                btVector3(position.x, position.y, position.z));
    motionState.reset(new NodeMotionState(node, startPose));

    btCollisionShape* bulletShape = shape->getBulletShape();
    btVector3 inertia(0, 0, 0);
    // Mass 0 makes a static body in Bullet, and its inertia stays zero.
    if (mass > 0)
        bulletShape->calculateLocalInertia(mass, inertia);

    btRigidBody::btRigidBodyConstructionInfo info(mass, motionState.get(), bulletShape, inertia);
    info.m_restitution = restitution;
    info.m_friction    = friction;
    body.reset(new btRigidBody(info));
    // fromCollisionObject reads this pointer back, so it must be set before any collision can
    // report the body.
    body->setUserPointer(this);
}

RigidBody::~RigidBody()
{
    // The body goes first because it holds pointers to both the motion state and the shape.
    body.reset();
    motionState.reset();
    shape.reset();
}

RigidBody* RigidBody::fromCollisionObject(const btCollisionObject* object)
{
    return object ? static_cast<RigidBody*>(object->getUserPointer()) : nullptr;
}

void RigidBody::holdFrameForces()
{
    const btVector3& force  = body->getTotalForce();
    const btVector3& torque = body->getTotalTorque();
    heldForce  = Ogre::Vector3(force.x(), force.y(), force.z());
    heldTorque = Ogre::Vector3(torque.x(), torque.y(), torque.z());
}

void RigidBody::reapplyFrameForces()
{
    // A body that held nothing is left untouched.
    if (heldForce == Ogre::Vector3::ZERO && heldTorque == Ogre::Vector3::ZERO)
        return;
    body->applyCentralForce(btVector3(heldForce.x, heldForce.y, heldForce.z));
    body->applyTorque(btVector3(heldTorque.x, heldTorque.y, heldTorque.z));
}
