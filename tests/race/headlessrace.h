// Headless race support for the race tests: one Ogre root without a render
// system for the whole test program (meshes, materials and particle
// templates of build/game/media, the scene manager "ST_GENERIC") on which
// each test builds its RaceWorld, and a small car of prefab shapes for the
// rule tests.
#pragma once

#include <string>

#include <OgreVector.h>

#include "race/raceworld.h"

class Car;
class ICarBehavior;
namespace Ogre { class SceneManager; }

namespace headless
{
    // The engine of this test program, created on first use.
    Ogre::SceneManager* sceneManager();
    // Releases it; a test program's teardown does, a program without the
    // test runner calls it before it returns (the engine must not outlive
    // main: its plug-ins are unloaded in an order exit does not keep).
    void shutdown();
}

// A small car of prefab shapes, for rule tests: a 2 x 1 x 4 box chassis and
// four spheres of radius 0.4, registered and added to the controller at
// `position` (relative to its super node). Properties: mass 10, power 20,
// maxvelocity 20.
Car* addBoxCar(RaceWorld& world, const std::string& name, ICarBehavior* behavior, const Ogre::Vector3& position);
