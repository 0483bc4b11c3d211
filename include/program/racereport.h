// RaceReport: the machine-readable account of one race (JSON). Watches the
// race frame by frame for what the cars' ledgers do not keep (distance
// driven, top speed, the state hash at every simulated second) and, at the
// end, writes the ledgers out: each gate with its time, the finish, shots
// and hits, damage taken by cause (shots by whom, walls with the impact
// speed, car contacts), wrecks and respawns with time, place and cause,
// pickups; the winner; the figures of the run. Owned by whoever runs the
// race; reads the world, owns nothing of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <OgreVector.h>

class Car;
class RaceWorld;

class RaceReport
{
public:
    static constexpr int FORMAT_VERSION = 1;

    // Watches `world`, whose cars must be set up.
    explicit RaceReport(const RaceWorld& world);

    // After every frame of the race.
    void afterFrame();

    // The run's own figures and names, given when the race is over.
    void setRun(const std::string& carName, double wallSeconds, const Car* winner);

    // The report as JSON text (two-space indented).
    std::string toJson() const;

    // Distance a car drove this race (world units; respawn jumps left out).
    double getDistance(const Car* car) const;
    // Fastest forward speed of a car (world units per second).
    double getTopSpeed(const Car* car) const;
    // Every car, leader first (RaceStandings).
    std::vector<const Car*> getOrder() const;

    struct Sample
    {
        double        second;   // race seconds
        std::uint64_t hash;     // RaceWorld::stateHash at that moment
    };
    const std::vector<Sample>& getSamples() const { return samples; }

private:
    struct Watch
    {
        const Car*    car = nullptr;
        Ogre::Vector3 last = Ogre::Vector3::ZERO;  // chassis world position at the last frame
        int           respawns = 0;                // respawn count at the last frame
        double        distance = 0;
        double        topSpeed = 0;
    };
    const Watch* find(const Car* car) const;

    const RaceWorld&    world;          // not owned
    std::vector<Watch>  cars;           // the player's car, then aiCar1 ... aiCarN
    std::vector<Sample> samples;        // one per simulated second
    std::string         carName;        // "car1" ... "car3"
    double              wallSeconds;    // how long the run took
    const Car*          winner;         // null when nobody finished
};
