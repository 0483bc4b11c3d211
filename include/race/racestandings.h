// RaceStandings: who is ahead. A finished car is ahead of every car still
// racing, and finished cars go by their finish time; among the others the
// car with more laps done is ahead, then the one with more gates passed this
// lap, then the one nearer to its next gate along the track. A respawn
// clears the gates of the lap (the car passes them again), so it costs the
// car its place. Cars that stand equal keep the order they were given in
// (the grid's). Reads the cars; owns nothing.
#pragma once

#include <OgreVector.h>

#include <vector>

class Car;
class TrackData;

class RaceStandings
{
public:
    // One car's place in the race, as the order reads it.
    struct Standing
    {
        bool  finished = false;
        float finishTime = 0;   // race seconds, for a finished car
        int   laps = 0;         // laps done
        int   gates = 0;        // gates passed this lap
        float distance = 0;     // along the track to the next gate, world units
    };

    // True when `a` is ahead of `b`.
    static bool ahead(const Standing& a, const Standing& b);
    // The car's standing now, on its own track data.
    static Standing measure(const Car& car);
    // The indices of `standings`, leader first.
    static std::vector<int> order(const std::vector<Standing>& standings);
    // `cars`, leader first.
    static std::vector<const Car*> order(const std::vector<const Car*>& cars);

    // Path distance from `position` (the waypoints' frame) to waypoint
    // `target`, searching the car's nearest waypoint from waypoint `from`
    // onwards: the stretch of track between the last gate and the next.
    static float distanceAlong(const TrackData& track, int from, int target, float x, float z);

    // The way the track runs where (x, z) is (the waypoints' frame): the
    // unit direction of the waypoint path's leg nearest to it, flat. Zero
    // on a track without two waypoints.
    static Ogre::Vector2 trackDirection(const TrackData& track, float x, float z);

    // "1st", "2nd", "3rd", "4th" ...
    static const char* ordinal(int place);
};
