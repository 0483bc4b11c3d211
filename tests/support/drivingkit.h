// Driving kit of the driving tests and the balance benchmark (in the test
// support library, which both link): the game's
// cars, the player's keys pressed the way the race forwards them, top speed
// and 0-60 runs on open ground, and KeyDriver, a scripted player that only
// presses the six driving keys and decides at most ten times a second.
#pragma once

#include <OIS/OISKeyboard.h>
#include <OgreVector.h>

#include <string>
#include <vector>

#include "headlessrace.h"
#include "race/car.h"
#include "race/racesetup.h"

class TrackData;

namespace drivingkit
{
    // The three cars the player chooses from, then the computer's car.
    extern const char* const PLAYER_CARS[3];
    extern const char* const ALL_CARS[4];
    extern const char* const COMPUTER_CAR;

    // A driving key pressed or let go as the race forwards it with the chase
    // camera on: the world's player input changes by that key's bit.
    void press(RaceWorld& world, OIS::KeyCode key);
    void release(RaceWorld& world, OIS::KeyCode key);

    float upness(Car* car);           // chassis up axis . world up: 1 upright, < 0 upside down

    // Holds W until the speed has not risen for two seconds (at most
    // `maxSeconds`); returns the highest forward speed, units per second.
    // W stays held.
    float reachTopSpeed(RaceWorld& world, Car* car, float maxSeconds = 40.0f);
    // Track3 from the start line, W held down the start straight: the
    // forward speed where the straight ends (200 units on), units per second.
    float endOfStraightSpeed(const char* sceneFile, float* seconds = nullptr);
    // From standing, W held: seconds until the HUD shows 60 mph; negative if never.
    float zeroToSixty(RaceWorld& world, Car* car, float maxSeconds = 20.0f);

    // On open ground from `speed` (units per second), off the throttle
    // with A held: seconds until the car heads the other way; negative if
    // not within `maxSeconds`. Shorter is the car that turns better.
    float uTurn(RaceWorld& world, Car* car, float speed, float maxSeconds = 20.0f);

    // Rebuilds the car's rig at `position` (relative to its super node),
    // facing `heading` in the ground plane.
    void place(Car* car, const Ogre::Vector3& position, const Ogre::Vector3& heading);
    // Sets the whole rig rolling forward at `speed`: the five bodies move
    // along the chassis's forward axis, the wheels spin to match.
    void launch(RaceWorld& world, Car* car, float speed);

    // Steps until the car has passed all eight gates; the race time in
    // seconds, or negative when it has not within `maxSeconds`. `everyFrame`
    // runs before each step (a driver deciding).
    template <class F>
    float lapTime(RaceWorld& world, Car* car, float maxSeconds, F everyFrame);

    // A circuit of the game's catalogue (Track3 by default) alone with the
    // computer's driver in the car of `sceneFile`: seconds from the start
    // until all its gates are passed; negative when not within `maxSeconds`
    // or when the catalogue has no such circuit. `respawns` gets the car's
    // respawns. `level` picks the driver (Normal: the game's own).
    float computerLapTime(const char* sceneFile, float maxSeconds = 240.0f, int* respawns = nullptr,
                          const std::string& circuit = "Track3", RaceSetup::Difficulty level = RaceSetup::NORMAL);
    // The same with KeyDriver at the keys of the player's car.
    float keysOnlyLapTime(const char* sceneFile, float maxSeconds = 240.0f, int* respawns = nullptr,
                          const std::string& circuit = "Track3");

    // The player as a script: reads the road ahead along the track's
    // waypoints, slows for the bends it sees coming (W, nothing, or S),
    // steers with A and D towards a point down the road and lets go, or
    // counter-steers, by how the car is already turning. Decides at most
    // ten times a second and holds its keys in between, like a person; reads
    // only what a player sees: the road, where the car is, how fast it goes
    // and how it turns.
    class KeyDriver
    {
    public:
        static constexpr float DECISION_S = 0.1f;   // shortest time between two decisions

        KeyDriver(RaceWorld& world, Car* car);
        ~KeyDriver();                                // lets go of every key
        void frame(float seconds);                   // called once per race frame before it is stepped

        int decisions = 0;                           // how often it decided

    private:
        void decide(float elapsed);
        // Fills cornerAt and planAt from the track's waypoints.
        void planSpeeds();
        void set(OIS::KeyCode key, bool down);

        RaceWorld& world;
        Car*       car;
        TrackData* track;
        int        waypoint;       // nearest waypoint, followed forwards
        float      sinceDecision;  // seconds since the last decision
        float      lastHeading;    // heading at the last decision, radians
        bool       hasHeading;     // lastHeading has been taken
        float      wheelBase;      // front to rear axle, units
        float      slowFor;        // seconds crawling with W held (against a wall)
        float      backingOff;     // seconds of backing off left
        float      steerStore;     // steering wished for and not yet given, in tenths of a second at full lock
        bool       held[256];      // keys the driver holds
        std::vector<float> cornerAt;   // per waypoint: the speed its bend allows, units/s
        std::vector<float> planAt;     // per waypoint: that, or less to brake in time for the next ones
    };
}

template <class F>
float drivingkit::lapTime(RaceWorld& world, Car* car, float maxSeconds, F everyFrame)
{
    const int frames = static_cast<int>(maxSeconds * 1000.0f / RaceWorld::FRAME_MS);
    for (int frame = 1; frame <= frames; ++frame)
    {
        everyFrame(RaceWorld::FRAME_MS / 1000.0f);
        world.step();
        if (car->isFinished())
            return frame * RaceWorld::FRAME_MS / 1000.0f;
    }
    return -1.0f;
}
