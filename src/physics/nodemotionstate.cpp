/*
 * Connects a Bullet body to an Ogre scene node. Bullet reads the stored pose, and each pose Bullet
 * writes is stored and then copied onto the node's position and orientation.
 */
#include "physics/nodemotionstate.h"

#include <OgreSceneNode.h>

NodeMotionState::NodeMotionState(Ogre::SceneNode* node, const btTransform& startPose)
    : node(node), pose(startPose)
{
}

void NodeMotionState::getWorldTransform(btTransform& worldTrans) const
{
    worldTrans = pose;
}

void NodeMotionState::setWorldTransform(const btTransform& worldTrans)
{
    pose = worldTrans;
    const btVector3&   p = worldTrans.getOrigin();
    const btQuaternion q = worldTrans.getRotation();
    node->setPosition(p.x(), p.y(), p.z());
    node->setOrientation(q.w(), q.x(), q.y(), q.z());
}
