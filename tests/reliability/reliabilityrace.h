// ReliabilityRace: the game's RaceWorld on an engine of its own, for the
// long-running and lifetime tables. One engine root without a render
// system, the scene manager "ST_GENERIC", a resource group on a scratch
// folder with a box mesh under the names the race objects load ("box.mesh",
// "BULLET.mesh"), the smoke template, the race world with a flat static
// ground named like the track, and a helper that builds cars of boxes with
// real rigs. Owned by one test; the destructor tears the race down (the
// world's own order), then the scene manager and the engine.
#pragma once

#include <memory>
#include <string>

#include <OgreVector.h>

#include "corruption.h"

class Car;
class ICarBehavior;
class Physics;
class TrackData;
class HeadlessEngine;
class RaceWorld;
namespace Ogre
{
    class SceneManager;
    class SceneNode;
}

class ReliabilityRace
{
public:
    ReliabilityRace();
    ~ReliabilityRace();
    ReliabilityRace(const ReliabilityRace&) = delete;
    ReliabilityRace& operator=(const ReliabilityRace&) = delete;

    // Writes a file into the scratch folder and returns its path.
    std::string write(const std::string& name, const std::string& text) { return dir.write(name, text); }

    // A registered car with a five-body rig one unit above its start; its
    // properties come from a file with a plausible car (mass 800, power 400,
    // maxvelocity 40).
    Car* addCar(const std::string& name, TrackData* track, ICarBehavior* behavior);

    // One frame of the race: physics step, then every world object.
    void frame(unsigned long elapsedMs);

    Ogre::SceneManager* sceneManager() const { return scene; }
    Physics*            physics() const;
    Ogre::SceneNode*    ground() const { return groundNode; }

    LogCapture log;   // first in, last out: it may own the log manager

private:
    ScratchDir                                           dir;         // the group's folder
    std::unique_ptr<HeadlessEngine>                      engine;      // root without a render system
    Ogre::SceneManager*                                  scene;       // "ST_GENERIC", owned by the root
    std::unique_ptr<RaceWorld>                           world;       // the race: physics world and registry
    Ogre::SceneNode*                                     groundNode;  // "I'm Track", a static box
    std::string                                          carFile;     // properties of every test car
};
