// ============================================================================
// PhysicsEventArgs: one new contact point between two bodies, named by the
// scene nodes the bodies were created for. The order of nodeA and nodeB is
// the order in which Bullet reported the pair: a handler must check both.
// ============================================================================
#pragma once

#include "physics/ieventargs.h"

namespace Ogre { class SceneNode; }

struct PhysicsEventArgs : public IEventArgs
{
    Ogre::SceneNode* nodeA = nullptr;   // root node of the first body (not owned)
    Ogre::SceneNode* nodeB = nullptr;   // root node of the second body (not owned)

    std::string getType() override { return "PhysicsEventArgs"; }
};
