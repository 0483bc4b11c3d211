// PlayerRun: what the player's own race keeps beyond the race. While the
// player races in the window it records the run (GhostRecorder); at the
// finish it offers the time to the player's records (RaceRecords::player())
// and, when the run is the new ghost of its circuit and car, writes it
// beside records.json. In a time trial (no opponent) it shows the ghost of
// the circuit and car, when there is one, driving along (GhostCar).
//
// Only the player's races: a replay played back or a headless race neither
// records nor offers anything (the race state does not begin() one then).
//
// Held by value by the race state, begin() to end() for one race; owns the
// recording and the ghost car.
#pragma once

#include "race/ghostrecorder.h"
#include "racescreen/ghostcar.h"

#include <string>

class Car;
class RaceWorld;

class PlayerRun
{
public:
    // The race `race` (set up, counting down) is the player's, in car
    // `carName` from `sceneFile`: a time trial loads its ghost.
    void begin(RaceWorld& race, const std::string& carName, const std::string& sceneFile);
    // GO: the recording starts where the player's car stands.
    void go(const Car& player);
    // After each race frame: the player's car recorded until it finishes,
    // the ghost moved to the race's time.
    void frame(const RaceWorld& race, const Car& player);
    // The player has finished: the time offered to the records, the ghost
    // written when it is one. What the result panel says of it ("New
    // record: race time 1:23.45 and best lap 0:40.12"), or "" when nothing
    // was a record. Once per race.
    std::string finish(const Car& player);
    // The race is torn down (its scene cleared).
    void end();

    bool isActive() const { return active; }
    const GhostCar& getGhost() const { return ghost; }

private:
    GhostRecorder recorder;        // the player's run from GO
    GhostCar      ghost;           // the time trial's ghost, or none
    std::string   circuit;         // the race's circuit
    std::string   car;             // the player's car name
    int           laps = 0;        // the race's laps
    bool          active = false;  // begun and not ended
    bool          offered = false; // finish() has offered the time
};
