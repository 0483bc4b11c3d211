// ============================================================================
// CarParts: what the car loader tells the car it builds: which scene node is
// the chassis, which nodes are the four wheels (front left, front right,
// rear left, rear right) and where each wheel sits relative to the chassis.
// The race's Car answers it; the loader, a layer below the race, knows no
// more of a car than this.
// ============================================================================
#pragma once

#include <OgreVector.h>

namespace Ogre { class SceneNode; }

class CarParts
{
public:
    virtual void setChassisNode(Ogre::SceneNode* chassis) = 0;
    virtual void setWheelNode(int index, Ogre::SceneNode* wheel) = 0;       // index 0..3
    virtual void setWheelOffset(int index, Ogre::Vector3 offset) = 0;       // from the chassis, world units

protected:
    virtual ~CarParts() = default;   // never deleted through this interface
};
