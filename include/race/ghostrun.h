// GhostRun: one run of the player's car as a ghost drives it again. The
// chassis's pose (position and orientation) every INTERVAL_MS of race time
// from GO, and what the run was: circuit, car, laps and race time. Written
// beside records.json under the name RaceRecords::ghostFile gives it.
//
// The file is small and binary (docs/records.md has the layout). The reader
// takes the whole file and checks every byte before anything uses it: a
// wrong mark or version, a name that is not a name, a lap count or time out
// of range, a pose that is not finite, a file cut short or with bytes after
// the poses is refused with one reason and the run is left empty. load()
// also refuses the run of another circuit or car. Nothing here throws.
//
// A plain value: the race state's PlayerRun owns the one it records and the
// ghost car the one it shows.
#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstddef>
#include <string>
#include <vector>

class GhostRun
{
public:
    static constexpr unsigned VERSION     = 1;        // the file's format version
    static constexpr unsigned INTERVAL_MS = 50;       // race time between two poses
    static constexpr std::size_t MAX_POSES = 1 << 20; // about 14.5 hours at INTERVAL_MS
    static const char* const MARK;                    // "RVGHOST1": the file's first 8 bytes

    struct Pose
    {
        Ogre::Vector3    position = Ogre::Vector3::ZERO;
        Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    };

    std::string       circuit;          // "Track3"
    std::string       car;              // "car1"
    int               laps = 0;         // of the run, 1 .. RaceRecords::MAX_LAPS
    float             raceTime = 0.0f;  // seconds from GO to the finish
    unsigned          intervalMs = INTERVAL_MS;   // race time between two poses, 1 .. 1000
    std::vector<Pose> poses;            // poses[i] at i * intervalMs from GO

    // The chassis at `seconds` from GO: the two poses around it blended
    // (positions linearly, orientations along the shorter arc); the first
    // pose before GO and the last one after the run. Identity without poses.
    Pose poseAt(double seconds) const;
    // Whether the run has finished by `seconds` from GO.
    bool isOver(double seconds) const { return seconds > raceTime; }

    // The file's bytes, and back. decode() replaces the run; "" when
    // `bytes` were used, otherwise why not (the run is then empty).
    std::string encode() const;
    std::string decode(const std::string& bytes);

    // Writes `path` whole (AtomicFile); "" or why not.
    std::string save(const std::string& path) const;
    // Reads `path` as the ghost of `wantedCircuit` and `wantedCar`. False,
    // with one log line saying why, when there is no such file or it cannot
    // be used; the run is then empty.
    bool load(const std::string& path, const std::string& wantedCircuit, const std::string& wantedCar);

private:
    void clear();
};
