// TrackData: the waypoint path of a stage (".track"), where its ammunition
// boxes stand (".wpnlocation") and where its checkpoint gates stand
// (".chklocation"). One per race, created by the race set-up; the pickups
// and gates it creates belong to the registry, not to the track data.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <OgreVector.h>

class KeywordReader;

class TrackData
{
public:
    TrackData();

    void loadTrack(const std::string& fileName);
    void loadWeaponLocations(const std::string& fileName);
    void loadCheckpointLocations(const std::string& fileName);
    // The three loads, then creates and registers the pickups and gates.
    void loadAll(const std::string& trackFile, const std::string& weaponFile,
                 const std::string& checkpointFile);

    Ogre::Vector3 getWaypoint(int i) const;
    int           getWaypointCount() const { return waypointCount; }
    float         getWidth() const { return width; }
    float         getWidthSq() const { return widthSq; }
    const std::vector<int>& getWeaponIndices() const { return weaponIndices; }
    const std::vector<int>& getCheckpointIndices() const { return checkpointIndices; }
    // The gates a lap passes, as the ".chklocation" file places them.
    int getGateCount() const { return static_cast<int>(checkpointIndices.size()); }
    // The gate mask of a car that has passed every one of them (a mask holds
    // at most MAX_GATES); 0 for a track without gates, which no car finishes.
    static constexpr int MAX_GATES = 30;
    int allGatesMask() const { return (1 << std::min(getGateCount(), MAX_GATES)) - 1; }

    // Why these files cannot make a race, or empty when they can; the reason
    // begins with the file it is about. A race needs a path the computer
    // driver can follow: at least two waypoints, every "wp" line a usable
    // position (the gates and pickups count waypoints by their place in the
    // file, so a skipped one moves every later gate), some length, and a
    // width above 0. With `gates` (the stage with checkpoints) it also
    // needs the eight gates whose bits finish a lap, each on a waypoint
    // that has a previous one to face. Every race set-up asks this before
    // the cars are made.
    std::string raceProblem(bool gates) const;

    // The sideways pull (units/s^2) the computer's drivers take this
    // circuit's bends with: each slows in time for the bends ahead so as to
    // take them no faster. 0 (the default): they take the bends by the
    // heading error alone.
    float getCornerGrip() const { return cornerGrip; }
    void  setCornerGrip(float grip) { cornerGrip = grip; }

    // i += 1, wrapping to 0 after the last waypoint.
    void advance(int& i) const;
    // The point at path distance `distance` from waypoint `start` along the
    // closed path.
    Ogre::Vector3 pointAlong(int start, float distance) const;

private:
    void loadLocations(const std::string& fileName, std::vector<int>& indices);
    // Logs where and why the reader stopped before the end of the file.
    static void logStop(const std::string& fileName, const KeywordReader& reader);

    float                      width;              // path width from the ".track" file
    float                      widthSq;            // width squared, compared with squared distances
    std::vector<Ogre::Vector3> waypoints;          // the closed path, in file order (world coordinates)
    std::vector<int>           weaponIndices;      // waypoint indices of the pickups, file order
    std::vector<int>           checkpointIndices;  // waypoint indices of the gates, file order
    int                        waypointCount;      // waypoints read
    float                      cornerGrip;         // the computer's planned sideways pull; 0: no plan
    std::string                trackFile;          // the last ".track" file read, for messages
    std::string                checkpointFile;     // the last ".chklocation" file read
    int                        skippedWaypoints;   // "wp" lines that gave no usable position
    int                        firstSkippedLine;   // line of the first of them (1-based), 0 when none
};
