// Headless race support: the game's RaceWorld on the program's engine
// (headlessgame.h), plus what the rule, lifetime and long-running tests put
// into a world besides the game's own set-up: a small car of prefab shapes
// with properties of the test's choosing, and a flat ground that cars and
// projectiles hit as they hit the track.
#pragma once

#include <string>

#include <OgreVector.h>

#include "headlessgame.h"
#include "race/raceworld.h"

class Car;
class ICarBehavior;
class TrackData;
namespace Ogre { class SceneNode; }

namespace headless
{
    // Properties of the box cars: light ones for the rule tests, and a
    // plausible car for the long-running and lifetime tables.
    extern const char* const LIGHT_CAR;   // mass 10, power 20, maxvelocity 20, maxaccel 5
    extern const char* const HEAVY_CAR;   // mass 800, power 400, maxvelocity 40, maxaccel 10
    // LIGHT_CAR's power on a chassis of mass 1000: its tyres carry every
    // drive a test asks of it (traction gives at most about 1100 standing),
    // so the drive torque is the request as the keys and tunings make it.
    extern const char* const PLANTED_CAR;

    // A flat static ground 1000 x 1000 whose top is y = 0, named like the
    // track ("I'm Track") and with the track's collision filter: cars
    // touching it are told so as on the track, projectiles explode on it.
    Ogre::SceneNode* addGround(RaceWorld& world);

    // Gives the world's track `count` gates (on waypoints 0, 1, ...), as a
    // ".chklocation" file would: cars on it finish when they have passed
    // them all. The rule tests' cars race on no real track.
    void addGates(RaceWorld& world, int count = 8);

    // A race on the flat ground that takes the program's engine with it when
    // it ends: for the tests that share their program with tests making
    // engines of their own.
    struct GroundRace
    {
        EngineScope      engine;                            // released last
        RaceWorld        world{sceneManager()};
        Ogre::SceneNode* ground = addGround(world);        // owned by the scene manager
    };
}

// A small car of prefab shapes: a 2 x 1 x 4 box chassis and four spheres of
// radius 0.4, registered and added to the controller at `position`
// (relative to its super node); a UserCarBehavior drives it by the world's
// player input. It follows `track`, or the world's track
// data when none is given; its properties are `properties` (a car file's
// text, see headless::LIGHT_CAR) whatever "test.car" says.
Car* addBoxCar(RaceWorld& world, const std::string& name, ICarBehavior* behavior, const Ogre::Vector3& position,
               TrackData* track = nullptr, const char* properties = headless::LIGHT_CAR);
