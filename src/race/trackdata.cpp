/*
 * Reads a closed racing path and the positions placed along it. loadTrack turns the "wp" lines of
 * the track file into waypoints and reads a "width"; loadLocations reads the "index" lines of a
 * pickup or checkpoint file as waypoint numbers. loadAll runs these loads and then hands the
 * object manager one PickupObject per pickup index and one Checkpoint per gate index, each at its
 * waypoint. raceProblem checks the loaded data and returns the first reason no race can be held,
 * or an empty string. pointAlong and advance walk the path as a loop, where the last waypoint
 * leads back to the first.
 */
#include "race/trackdata.h"

#include "core/log.h"

#include <cassert>
#include <cmath>
#include <cstdlib>

#include <OgreStringConverter.h>

#include "race/checkpoint.h"
#include "race/keywordreader.h"
#include "race/objectmanager.h"
#include "race/pickupobject.h"

namespace
{
    const int MAX_COORDINATE = 9;   // characters of one "wp" coordinate
    const int MAX_WIDTH      = 19;  // characters of the "width" value
    const int MAX_INDEX      = 9;   // characters of an "index" value
    const int MAX_SPAWN      = 19;  // characters of a "spawn" value
    // Every coordinate a 9-character decimal can write is kept; only a value
    // that is not a number, or one that exponent notation pushes beyond a
    // billion units, is refused: its squared distances would overflow in the
    // path walk and the computer driver.
    const float MAX_COORDINATE_MAGNITUDE = 1.0e9f;

    // Used for coordinates and for the width. It refuses NaN, either infinity and any magnitude
    // above 1e9: "123456789" is kept, while "1e10" parses to 1e10 and is refused.
    bool usableCoordinate(float c)
    {
        return std::isfinite(c) && std::fabs(c) <= MAX_COORDINATE_MAGNITUDE;
    }

}

// With every count at zero, raceProblem on an unloaded instance reports 0 waypoints.
TrackData::TrackData()
    : width(0.0f), widthSq(0.0f), waypointCount(0), cornerGrip(0.0f), skippedWaypoints(0), firstSkippedLine(0)
{
}

void TrackData::loadTrack(const std::string& fileName)
{
    // Kept only to name the file in raceProblem's messages.
    trackFile = fileName;
    KeywordReader reader(fileName);
    while (reader.more())
    {
        std::string key = reader.keyword();
        // An empty keyword ends the loop, even while more() still reports input.
        if (key.empty())
            break;
        if (key == "wp")
        {
            // strtof rather than a cast of atof: a value beyond a float's
            // range becomes infinity (refused below), not undefined behaviour.
            const std::string xs = reader.value(MAX_COORDINATE, ' ');
            const std::string ys = reader.value(MAX_COORDINATE, ' ');
            const std::string zs = reader.value(MAX_COORDINATE);
            // The warning is given only when the reader did not stop; a stop is reported once, by
            // logStop after the loop. strtof reads an empty coordinate as 0, so the waypoint is
            // still kept.
            if (reader.stopReason().empty() && (xs.empty() || ys.empty() || zs.empty()))
                Log::line("TrackData", fileName + " line " + std::to_string(reader.keywordLine()) +
                                       ": a waypoint coordinate is missing (two spaces in a row, or a cut line?); read as 0");
            float x = std::strtof(xs.c_str(), nullptr);
            float y = std::strtof(ys.c_str(), nullptr);
            float z = std::strtof(zs.c_str(), nullptr);
            if (!usableCoordinate(x) || !usableCoordinate(y) || !usableCoordinate(z))
            {
                Log::line("TrackData", fileName + " line " + std::to_string(reader.keywordLine()) + ": waypoint (" + Ogre::StringConverter::toString(x) + ", " +
                                       Ogre::StringConverter::toString(y) + ", " + Ogre::StringConverter::toString(z) +
                                       ") is not a usable position; skipped");
                // The post-increment means only the first skipped waypoint records its line; later
                // ones only raise the count.
                if (skippedWaypoints++ == 0)
                    firstSkippedLine = reader.keywordLine();
                // A skipped waypoint is not stored, so every later waypoint moves down one index.
                // That is why raceProblem refuses a race once any waypoint was skipped.
                continue;
            }
            waypoints.push_back(Ogre::Vector3(x, y, z));
            // waypointCount stays equal to waypoints.size(); every range check below relies on it.
            ++waypointCount;
        }
        else if (key == "width")
        {
            // A zero or negative width passes this check and is stored, but raceProblem then
            // refuses the race for having no width above 0.
            float value = std::strtof(reader.value(MAX_WIDTH).c_str(), nullptr);
            if (!usableCoordinate(value))
            {
                Log::line("TrackData", fileName + ": width " + Ogre::StringConverter::toString(value) +
                                       " is not a usable width; kept " + Ogre::StringConverter::toString(width));
                continue;
            }
            width = value;
            // Cached so callers can compare squared distances without taking a root.
            widthSq = width * width;
        }
    }
    logStop(fileName, reader);
}

void TrackData::logStop(const std::string& fileName, const KeywordReader& reader)
{
    if (!reader.stopReason().empty())
        Log::line("TrackData", fileName + " " + reader.stopReason());
}

// Indices are appended in file order without clearing the vector, so a value's position is its
// pickup or gate number. atoi reads text that is not a number as 0. A "spawn" value is read only
// so the reader moves past it.
void TrackData::loadLocations(const std::string& fileName, std::vector<int>& indices)
{
    KeywordReader reader(fileName);
    while (reader.more())
    {
        std::string key = reader.keyword();
        if (key.empty())
            break;
        if (key == "index")
            indices.push_back(atoi(reader.value(MAX_INDEX).c_str()));
        else if (key == "spawn")
            reader.value(MAX_SPAWN);
    }
    logStop(fileName, reader);
}

void TrackData::loadWeaponLocations(const std::string& fileName)
{
    loadLocations(fileName, weaponIndices);
}

void TrackData::loadCheckpointLocations(const std::string& fileName)
{
    // Kept only to name the file in raceProblem's messages.
    checkpointFile = fileName;
    loadLocations(fileName, checkpointIndices);
}

// Checks run in a fixed order and the first failure is returned. When gates is false, only the
// path itself is checked.
std::string TrackData::raceProblem(bool gates) const
{
    using Ogre::StringConverter;
    const std::string track = trackFile.empty() ? std::string("the track") : trackFile;
    if (skippedWaypoints > 0)
        return track + ": the waypoint on line " + StringConverter::toString(firstSkippedLine) +
               " is not a usable position, so every later waypoint, pickup and gate would be out of place";
    if (waypointCount < 2)
        return track + ": " + StringConverter::toString(waypointCount) +
               (waypointCount == 1 ? " waypoint" : " waypoints") + " (missing or empty file?); a path needs at least 2";
    float length = 0.0f;
    // The modulo adds the closing segment from the last waypoint back to the first. For (0,0,0),
    // (3,0,0), (3,4,0) the sum is 3 + 4 + 5 = 12.
    for (int i = 0; i < waypointCount; ++i)
        length += (waypoints[static_cast<size_t>((i + 1) % waypointCount)] - waypoints[static_cast<size_t>(i)]).length();
    // isfinite also catches a sum that overflowed to infinity.
    if (!(length > 0.0f) || !std::isfinite(length))
        return track + ": every waypoint stands on the same point; the path has no length";
    if (!(width > 0.0f))
        return track + ": no path width above 0 (a \"width\" line)";
    if (!gates)
        return std::string();

    const std::string file = checkpointFile.empty() ? std::string("the checkpoint file") : checkpointFile;
    const int needed = Checkpoint::GATES_PER_LAP;
    if (static_cast<int>(checkpointIndices.size()) < needed)
        return file + ": " + StringConverter::toString(checkpointIndices.size()) + " gates (missing or empty file?); a lap needs " +
               StringConverter::toString(needed);
    if (getGateCount() > MAX_GATES)
        return file + ": " + StringConverter::toString(getGateCount()) + " gates; a lap holds at most " +
               StringConverter::toString(MAX_GATES);
    // Uses the same rule as loadAll, so a gate that loadAll would skip is reported here.
    for (int j = 0; j < getGateCount(); ++j)
    {
        const int c = checkpointIndices[static_cast<size_t>(j)];
        if (c < 1 || c >= waypointCount)
            return file + ": gate " + StringConverter::toString(j) + " names waypoint " + StringConverter::toString(c) +
                   ", but " + track + " gave " + StringConverter::toString(waypointCount) +
                   " (a gate needs a waypoint with a previous one); no car could finish";
    }
    return std::string();
}

void TrackData::loadAll(const std::string& trackFile, const std::string& weaponFile,
                        const std::string& checkpointFile)
{
    // The track has to be loaded first, because the range checks below compare against
    // waypointCount.
    loadTrack(trackFile);
    loadWeaponLocations(weaponFile);
    loadCheckpointLocations(checkpointFile);

    ObjectManager* registry = ObjectManager::getSingletonPtr();
    for (size_t i = 0; i < weaponIndices.size(); ++i)
    {
        int w = weaponIndices[i];
        if (w < 0 || w >= waypointCount)
        {
            Log::line("TrackData", weaponFile + ": pickup " + Ogre::StringConverter::toString(i) + " names waypoint " +
                                   Ogre::StringConverter::toString(w) + ", but " + trackFile + " gave " +
                                   Ogre::StringConverter::toString(waypointCount) + " waypoints; skipped");
            continue;
        }
        const Ogre::Vector3& p = waypoints[w];
        // The pickup number is the entry's position in the file, so skipped entries leave gaps in
        // the numbering.
        registry->add(new PickupObject("AmmoBox", static_cast<int>(i), p.x, p.y, p.z));
    }
    for (size_t j = 0; j < checkpointIndices.size(); ++j)
    {
        // A gate faces its previous waypoint, so index 0 has none to face.
        int c = checkpointIndices[j];
        if (c < 1 || c >= waypointCount)
        {
            Log::line("TrackData", checkpointFile + ": checkpoint " + Ogre::StringConverter::toString(j) + " names waypoint " +
                                   Ogre::StringConverter::toString(c) + ", but " + trackFile + " gave " +
                                   Ogre::StringConverter::toString(waypointCount) +
                                   " waypoints (a gate needs one with a previous waypoint); skipped");
            continue;
        }
        const Ogre::Vector3& p = waypoints[c];
        const Ogre::Vector3& q = waypoints[c - 1];
        // The gate number is its position in the file. The gate stands at waypoint c and takes
        // waypoint c-1 as its second point.
        registry->add(new Checkpoint(static_cast<unsigned>(j), p.x, p.y, p.z, q.x, q.y, q.z));
    }
}

Ogre::Vector3 TrackData::getWaypoint(int i) const
{
    assert(i >= 0 && i < waypointCount);
    return waypoints[static_cast<size_t>(i)];
}

// Steps to the next waypoint and wraps from the last one back to 0.
void TrackData::advance(int& i) const
{
    i += 1;
    if (i >= waypointCount)
        i = 0;
}

// Trace for (0,0,0), (3,0,0), (3,4,0), start 0, distance 5: the first segment makes travelled 3;
// the second makes it 7, which passes 5. cur steps back to 1, and t = (5 - 3) / 4 = 0.5, giving
// (3,2,0).
Ogre::Vector3 TrackData::pointAlong(int start, float distance) const
{
    assert(start >= 0 && start < waypointCount);
    // A distance that is zero, negative or NaN fails the comparison and returns the start
    // waypoint.
    if (waypointCount < 2 || !(distance > 0.0f))
        return waypoints[static_cast<size_t>(start)];

    // A closed path with no length cannot be walked.
    float pathLength = 0.0f;
    for (int i = 0; i < waypointCount; ++i)
        pathLength += (waypoints[static_cast<size_t>((i + 1) % waypointCount)] -
                       waypoints[static_cast<size_t>(i)]).length();
    if (!(pathLength > 0.0f))
        return waypoints[static_cast<size_t>(start)];
    // Whole laps end where they started; dropping them keeps a huge distance
    // from outgrowing the float sum below.
    if (distance > pathLength)
    {
        // For example, with a path length of 12, a distance of 30 becomes 6.
        distance = std::fmod(distance, pathLength);
        if (!(distance > 0.0f))
            return waypoints[static_cast<size_t>(start)];
    }

    float travelled = 0.0f;
    float segLength = 0.0f;
    Ogre::Vector3 seg = Ogre::Vector3::ZERO;
    int cur = start;
    int next = start + 1 == waypointCount ? 0 : start + 1;
    while (distance > travelled)
    {
        seg = waypoints[static_cast<size_t>(next)] - waypoints[static_cast<size_t>(cur)];
        segLength = seg.length();
        travelled += segLength;
        advance(cur);
        advance(next);
    }
    // advance has already moved cur one past the start of the final segment, so this steps back,
    // wrapping below 0 to the last waypoint.
    cur -= 1;
    if (cur < 0)
        cur = waypointCount - 1;
    // The walk ends on a segment of positive length: a zero-length one never
    // raises `travelled` past `distance`.
    float t = (distance - (travelled - segLength)) / segLength;
    return waypoints[static_cast<size_t>(cur)] + seg * t;
}
