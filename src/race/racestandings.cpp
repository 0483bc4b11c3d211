/*
 * Ranks the cars in a race. measure turns a car into a Standing: its finish state, laps, gates
 * passed this lap and the distance left to its next gate along the waypoint path. ahead compares
 * two Standings, and order sorts either Standings or cars by them. distanceAlong and
 * trackDirection work on the track's waypoints flattened onto the ground plane, and ordinal names
 * places 1 to 8.
 */
#include "race/racestandings.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <OgreSceneNode.h>

#include "race/car.h"
#include "race/trackdata.h"

bool RaceStandings::ahead(const Standing& a, const Standing& b)
{
    // Finished cars lead, ordered by finish time. The rest are ordered by laps, then gates, then
    // the shorter distance to the next gate.
    if (a.finished != b.finished)
        return a.finished;
    if (a.finished)
        return a.finishTime < b.finishTime;
    if (a.laps != b.laps)
        return a.laps > b.laps;
    if (a.gates != b.gates)
        return a.gates > b.gates;
    return a.distance < b.distance;
}

float RaceStandings::distanceAlong(const TrackData& track, int from, int target, float x, float z)
{
    const int count = track.getWaypointCount();
    // An empty track or a target outside the waypoints gives 0, and from is clamped into range.
    if (count < 1 || target < 0 || target >= count)
        return 0.0f;
    from = std::min(std::max(from, 0), count - 1);
    const Ogre::Vector3 at(x, 0, z);
    auto flat = [&](int i) {
        Ogre::Vector3 p = track.getWaypoint(i);
        p.y = 0;
        return p;
    };

    // The nearest waypoint of the stretch; ties go to the later one.
    int nearest = from;
    float nearestSq = at.squaredDistance(flat(from));
    // Walks the waypoints from `from` onward with track.advance until it reaches target.
    for (int i = from; i != target;)
    {
        track.advance(i);
        const float sq = at.squaredDistance(flat(i));
        // The <= makes a tie go to the later waypoint, so the car counts as further along.
        if (sq <= nearestSq)
        {
            nearest = i;
            nearestSq = sq;
        }
    }
    // From the car to the waypoint after the nearest, then along the path.
    int next = nearest;
    // When the nearest waypoint is the target itself, the distance is straight to it.
    if (next != target)
        track.advance(next);
    float distance = at.distance(flat(next));
    // Adds each leg from next up to target: with next at 4 and target at 6, the legs 4 to 5 and 5
    // to 6.
    for (int i = next; i != target;)
    {
        const int previous = i;
        track.advance(i);
        distance += flat(previous).distance(flat(i));
    }
    return distance;
}

RaceStandings::Standing RaceStandings::measure(const Car& car)
{
    Standing standing;
    standing.finished = car.isFinished();
    standing.finishTime = car.getLedger().getFinishTime();
    standing.laps = car.getLapsDone();
    const int mask = car.getCheckpointMask();
    const TrackData* track = car.getTrack();
    if (!track)
        return standing;
    const std::vector<int>& gates = track->getCheckpointIndices();
    // The count is capped at MAX_GATES so the bit shift stays within the mask's gates.
    const int gateCount = std::min(track->getGateCount(), TrackData::MAX_GATES);
    int next = -1;
    // Counts the gates set in the mask and notes the first unset one as the next gate. A car with
    // every gate set has no next gate and gets no distance measured.
    for (int g = 0; g < gateCount; ++g)
        if (mask & (1 << g))
            ++standing.gates;
        else if (next < 0)
            next = g;
    const Ogre::SceneNode* chassis = car.getChassisNode();
    if (next >= 0 && chassis && track->getWaypointCount() > 0)
    {
        // The gate before the next one (the last gate of the lap for the
        // first) starts the stretch the car is on. Positions are the
        // chassis's within its super node, the waypoints' own frame.
        const int from = gates[static_cast<size_t>((next + gateCount - 1) % gateCount)];
        const Ogre::Vector3 p = chassis->getPosition();
        standing.distance = distanceAlong(*track, from, gates[static_cast<size_t>(next)], p.x, p.z);
    }
    return standing;
}

std::vector<int> RaceStandings::order(const std::vector<Standing>& standings)
{
    std::vector<int> indices(standings.size());
    std::iota(indices.begin(), indices.end(), 0);
    // The sort is stable, so cars that compare equal keep their input order.
    std::stable_sort(indices.begin(), indices.end(),
                     [&](int a, int b) { return ahead(standings[static_cast<size_t>(a)], standings[static_cast<size_t>(b)]); });
    return indices;
}

std::vector<const Car*> RaceStandings::order(const std::vector<const Car*>& cars)
{
    std::vector<Standing> standings;
    for (const Car* car : cars)
        standings.push_back(measure(*car));
    std::vector<const Car*> ordered;
    for (int index : order(standings))
        ordered.push_back(cars[static_cast<size_t>(index)]);
    return ordered;
}

Ogre::Vector2 RaceStandings::trackDirection(const TrackData& track, float x, float z)
{
    const int count = track.getWaypointCount();
    if (count < 2)
        return Ogre::Vector2::ZERO;
    const Ogre::Vector2 at(x, z);
    Ogre::Vector2 best = Ogre::Vector2::ZERO;
    float bestSq = -1.0f;
    for (int i = 0; i < count; ++i)
    {
        int j = i;
        track.advance(j);
        const Ogre::Vector3 a3 = track.getWaypoint(i), b3 = track.getWaypoint(j);
        const Ogre::Vector2 a(a3.x, a3.z), leg = Ogre::Vector2(b3.x, b3.z) - a;
        const float lengthSq = leg.squaredLength();
        // Zero-length legs are skipped, so a result of ZERO means no leg could be used.
        if (lengthSq <= 0.0f)
            continue;
        // The nearest point of the leg to (x, z).
        const float t = std::clamp((at - a).dotProduct(leg) / lengthSq, 0.0f, 1.0f);
        // t places the foot of the perpendicular along the leg, clamped to its ends; t = 0.5 is
        // the leg's midpoint.
        const float sq = at.squaredDistance(a + leg * t);
        if (bestSq < 0.0f || sq < bestSq)
        {
            bestSq = sq;
            // The result is the nearest leg's unit direction, with no blending between legs.
            best = leg / std::sqrt(lengthSq);
        }
    }
    return best;
}

const char* RaceStandings::ordinal(int place)
{
    static const char* const names[] = { "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th" };
    // Places outside 1 to 8 give an empty string.
    return place >= 1 && place <= 8 ? names[place - 1] : "";
}
