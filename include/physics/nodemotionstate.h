// ============================================================================
// NodeMotionState: binds a Bullet body to an Ogre scene node. Bullet reads
// the start pose from it and writes every simulated pose back, which moves
// the node (position and orientation relative to its parent). Owned by the
// RigidBody it belongs to; the node is owned by the scene manager.
// ============================================================================
#pragma once

#include <LinearMath/btMotionState.h>
#include <LinearMath/btTransform.h>

namespace Ogre { class SceneNode; }

class NodeMotionState : public btMotionState
{
public:
    NodeMotionState(Ogre::SceneNode* node, const btTransform& startPose);

    void getWorldTransform(btTransform& worldTrans) const override;
    void setWorldTransform(const btTransform& worldTrans) override;

private:
    Ogre::SceneNode* node;  // moved by the simulation (not owned)
    btTransform      pose;  // last pose given to or taken from Bullet
};
