// Who is ahead: the order of a field by laps, gates and the distance to the
// next gate, finished cars first by their finish time; and the distance
// itself, measured along Track3's path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "race/racestandings.h"
#include "race/trackdata.h"

namespace
{
    RaceStandings::Standing racing(int laps, int gates, float distance)
    {
        RaceStandings::Standing s;
        s.laps = laps;
        s.gates = gates;
        s.distance = distance;
        return s;
    }

    RaceStandings::Standing finished(float time, int laps)
    {
        RaceStandings::Standing s = racing(laps, 8, 0);
        s.finished = true;
        s.finishTime = time;
        return s;
    }
}

TEST(RaceStandings, OrderGoesByFinishThenLapsThenGatesThenDistance)
{
    using S = RaceStandings::Standing;
    struct Row { const char* what; std::vector<S> field; std::vector<int> order; };
    const Row rows[] = {
        { "more laps beat more gates",     { racing(0, 7, 5), racing(1, 0, 300) },               { 1, 0 } },
        { "more gates beat a shorter way", { racing(1, 2, 10), racing(1, 3, 200) },              { 1, 0 } },
        { "nearer the next gate is ahead", { racing(2, 4, 80), racing(2, 4, 20), racing(2, 4, 50) }, { 1, 2, 0 } },
        // A respawn clears the lap's gates: the car that respawned after five
        // gates falls behind one that has passed one.
        { "a respawn costs the lap's gates", { racing(1, 0, 40), racing(1, 1, 120) },            { 1, 0 } },
        { "finished first, by finish time", { racing(3, 7, 1), finished(250.5f, 3), finished(248.0f, 3) },
          { 2, 1, 0 } },
        { "a finish beats more laps driven", { racing(4, 0, 0), finished(300, 3) },               { 1, 0 } },
        // Equal in everything: the grid's order stands (the player's car,
        // given first, wins a finish in the same frame).
        { "ties keep the given order",      { finished(90, 1), finished(90, 1), racing(0, 0, 9), racing(0, 0, 9) },
          { 0, 1, 2, 3 } },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.order, RaceStandings::order(row.field)) << row.what;
}

TEST(RaceStandings, DistanceFallsAlongTheTrackToTheNextGate)
{
    TrackData track;
    track.loadTrack("Track3.track");
    track.loadCheckpointLocations("Track3.chklocation");
    const std::vector<int>& gates = track.getCheckpointIndices();
    ASSERT_EQ(8u, gates.size());

    // Walk from the last gate of a lap, through the start, to the first gate:
    // at every step the way left is shorter, and at the gate it is none.
    const int from = gates.back(), to = gates.front();
    float last = 1e9f;
    int steps = 0;
    for (int i = from; i != to; track.advance(i))
        for (float t : { 0.0f, 0.25f, 0.5f, 0.75f })
        {
            int next = i;
            track.advance(next);
            const Ogre::Vector3 p = track.getWaypoint(i) + (track.getWaypoint(next) - track.getWaypoint(i)) * t;
            const float d = RaceStandings::distanceAlong(track, from, to, p.x, p.z);
            EXPECT_LT(d, last) << "waypoint " << i << " + " << t;
            last = d;
            ++steps;
        }
    EXPECT_NEAR(0.0f, RaceStandings::distanceAlong(track, from, to, track.getWaypoint(to).x, track.getWaypoint(to).z),
                1e-3f);
    EXPECT_GT(steps, 40);
    // A car to the side of the path measures as its place along it.
    const Ogre::Vector3 start = track.getWaypoint(0);
    EXPECT_NEAR(RaceStandings::distanceAlong(track, from, to, start.x, start.z),
                RaceStandings::distanceAlong(track, from, to, start.x, start.z + 4.0f), 1.0f);
}

TEST(RaceStandings, TrackDirectionFollowsTheWaypointsAndIgnoresTheSide)
{
    TrackData track;
    track.loadTrack("Track3.track");
    ASSERT_GT(track.getWaypointCount(), 2);
    // Halfway along every leg, and a few units off it to either side, the
    // track runs from the leg's waypoint to the next one.
    for (int i = 0; i < track.getWaypointCount(); ++i)
    {
        int next = i;
        track.advance(next);
        const Ogre::Vector3 a = track.getWaypoint(i), b = track.getWaypoint(next);
        Ogre::Vector2 leg(b.x - a.x, b.z - a.z);
        if (leg.length() < 1.0f)
            continue;
        leg.normalise();
        const Ogre::Vector2 side = leg.perpendicular() * 2.0f;
        for (float offset : { -1.0f, 0.0f, 1.0f })
        {
            const Ogre::Vector2 at = Ogre::Vector2(a.x + b.x, a.z + b.z) * 0.5f + side * offset;
            const Ogre::Vector2 way = RaceStandings::trackDirection(track, at.x, at.y);
            EXPECT_GT(way.dotProduct(leg), 0.7f) << "leg " << i << " offset " << offset;
        }
    }
    EXPECT_EQ(Ogre::Vector2::ZERO, RaceStandings::trackDirection(TrackData(), 0, 0));
}
