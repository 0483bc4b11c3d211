// Headless race support for the race tests: one Ogre root without a render
// system for the whole test program (meshes, materials and particle
// templates of build/game/media, the scene manager "ST_GENERIC"), and
// RaceWorld, one race's physics world and registry built and torn down the
// way the race state does it, stepped at 60 Hz without a window.
#pragma once

#include <string>

#include <OgreVector.h>

class Car;
class ICarBehavior;
class Physics;
class TrackData;
namespace Ogre { class SceneManager; class SceneNode; }

namespace headless
{
    // The engine of this test program, created on first use.
    Ogre::SceneManager* sceneManager();
}

class RaceWorld
{
public:
    static const unsigned long FRAME_MS = 16;   // a 60 Hz frame, rounded as the frame timer gives it

    RaceWorld();
    ~RaceWorld();   // mirrors the race's exit: controllers, registry, physics, scene

    RaceWorld(const RaceWorld&) = delete;
    RaceWorld& operator=(const RaceWorld&) = delete;

    // The invisible floor plane of the race set-up (10000 x 10000, static).
    void addFloor();
    // Track3: the track mesh as "I'm Track", the floor, and the track data
    // with its pickups and gates.
    void addTrack3();
    // A small car of prefab shapes, for rule tests: a 2 x 1 x 4 box chassis
    // and four spheres of radius 0.4, registered and added to the controller
    // at `position` (relative to its super node). Properties: mass 10,
    // power 20, maxvelocity 20.
    Car* addBoxCar(const std::string& name, ICarBehavior* behavior, const Ogre::Vector3& position);

    // A car as the race set-up makes it: properties from "test.car", the
    // car scene file loaded under its super node, the chassis yawed by -90
    // degrees when `yaw` is set, added to the controller at `position` and
    // registered.
    Car* addCar(const std::string& name, ICarBehavior* behavior, const std::string& sceneFile,
                const Ogre::Vector3& position, bool yaw = true);

    // One race frame: physics step, then the registry's update.
    void step(unsigned long ms = FRAME_MS);
    void run(float seconds);

    Ogre::SceneManager* sceneManager;   // "ST_GENERIC"; not owned
    Physics*            physics;        // owned: this race's world
    TrackData*          track;          // owned, or null before addTrack3
};
