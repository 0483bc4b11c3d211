// Track files and the path walk.
#include <gtest/gtest.h>

#include <string>

#include "race/trackdata.h"
#include "scratchdir.h"

namespace
{
    // A file in a scratch folder, removed again by the destructor.
    struct TempFile
    {
        ScratchDir  folder{"ravelin_track_"};
        std::string path;
        explicit TempFile(const std::string& text) : path(folder.write("t.track", text)) {}
    };

    void expectNear(const Ogre::Vector3& expected, const Ogre::Vector3& actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-4f);
        EXPECT_NEAR(expected.y, actual.y, 1e-4f);
        EXPECT_NEAR(expected.z, actual.z, 1e-4f);
    }
}

TEST(TrackFile, ReadsWaypointsAndWidth)
{
    TempFile f("wp 1 0 2\nwp 5 0 2\nwidth 3\n");
    TrackData track;
    track.loadTrack(f.path);
    ASSERT_EQ(2, track.getWaypointCount());
    expectNear(Ogre::Vector3(1, 0, 2), track.getWaypoint(0));
    expectNear(Ogre::Vector3(5, 0, 2), track.getWaypoint(1));
    EXPECT_FLOAT_EQ(9.0f, track.getWidthSq());
}

// Stored files rely on the exact line discipline of the keyword reader.
TEST(TrackFile, KeepsTheLineFormatQuirks)
{
    struct Case { const char* text; int waypoints; float widthSq; };
    const Case cases[] = {
        // an empty line glues the line break to the next keyword: that waypoint is
        // lost, its words become keywords, and the last one swallows the next "wp"
        { "wp 1 2 3\n\nwp 4 5 6\nwp 7 8 9\n", 1, 0.0f },
        // a later width replaces an earlier one
        { "width 2\nwp 0 0 0\nwidth 4\n", 1, 16.0f },
        // an unknown keyword is skipped word by word: its line break sticks to
        // the next keyword, so the lines after it are lost too
        { "name oval\nwp 1 1 1\nwp 2 2 2\n", 0, 0.0f },
        // a keyword with a leading space ends the reading
        { "wp 1 1 1\n wp 2 2 2\n", 1, 0.0f },
        // a coordinate longer than 9 characters fails the stream: that waypoint is
        // still taken (as read so far), nothing after it is
        { "wp 1 1 1\nwp 1234567890 0 0\nwp 3 3 3\nwidth 2\n", 2, 0.0f },
        // exactly 9 characters is still fine
        { "wp 123456789 0 0\nwp 3 3 3\n", 2, 0.0f },
        // a keyword of 20 characters fails the stream
        { "abcdefghijklmnopqrst wp 1 1 1\n", 0, 0.0f },
        // no line break at the end of the file
        { "wp 1 1 1\nwidth 5", 1, 25.0f },
    };
    for (const Case& c : cases)
    {
        TempFile f(c.text);
        TrackData track;
        track.loadTrack(f.path);
        EXPECT_EQ(c.waypoints, track.getWaypointCount()) << c.text;
        EXPECT_FLOAT_EQ(c.widthSq, track.getWidthSq()) << c.text;
    }
}

TEST(TrackFile, MissingFileAddsNothing)
{
    TrackData track;
    track.loadTrack("/nonexistent/Track9.track");
    track.loadCheckpointLocations("/nonexistent/Track9.chklocation");
    EXPECT_EQ(0, track.getWaypointCount());
    EXPECT_TRUE(track.getCheckpointIndices().empty());
}

TEST(LocationFile, ReadsIndicesAndIgnoresSpawn)
{
    TempFile f("index 3\nspawn 7\nindex 5\nspawn 1\nindex 12\n");
    TrackData track;
    track.loadCheckpointLocations(f.path);
    track.loadWeaponLocations(f.path);
    EXPECT_EQ((std::vector<int>{ 3, 5, 12 }), track.getCheckpointIndices());
    EXPECT_EQ((std::vector<int>{ 3, 5, 12 }), track.getWeaponIndices());
}

TEST(TrackPath, AdvanceWrapsAfterTheLastWaypoint)
{
    TempFile f("wp 0 0 0\nwp 4 0 0\nwp 4 0 4\n");
    TrackData track;
    track.loadTrack(f.path);
    int i = 1;
    track.advance(i);
    EXPECT_EQ(2, i);
    track.advance(i);
    EXPECT_EQ(0, i);
}

TEST(TrackPath, PointAlongWalksTheClosedPath)
{
    TempFile f("wp 0 0 0\nwp 4 0 0\nwp 4 0 4\n");
    TrackData track;
    track.loadTrack(f.path);
    struct Case { int start; float distance; Ogre::Vector3 expected; };
    const float diagonal = std::sqrt(32.0f);
    const Case cases[] = {
        { 0, 2.0f, Ogre::Vector3(2, 0, 0) },
        { 0, 4.0f, Ogre::Vector3(4, 0, 0) },   // ends exactly at a waypoint
        { 0, 6.0f, Ogre::Vector3(4, 0, 2) },
        { 2, diagonal / 2, Ogre::Vector3(2, 0, 2) },   // the closing segment back to waypoint 0
        { 1, 8.0f + diagonal + 1.0f, Ogre::Vector3(4, 0, 1) },   // more than one lap
        { 1, 0.0f, Ogre::Vector3(4, 0, 0) },   // no distance: the start waypoint
        { 1, -3.0f, Ogre::Vector3(4, 0, 0) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        expectNear(c.expected, track.pointAlong(c.start, c.distance));
    }
}

TEST(TrackPath, PointAlongSurvivesDegeneratePaths)
{
    {
        // one waypoint: nothing to walk
        TempFile f("wp 3 1 3\n");
        TrackData track;
        track.loadTrack(f.path);
        expectNear(Ogre::Vector3(3, 1, 3), track.pointAlong(0, 10.0f));
    }
    {
        // every waypoint in one place: a path of no length
        TempFile f("wp 2 0 2\nwp 2 0 2\nwp 2 0 2\n");
        TrackData track;
        track.loadTrack(f.path);
        expectNear(Ogre::Vector3(2, 0, 2), track.pointAlong(1, 5.0f));
    }
    {
        // a repeated waypoint makes a zero-length segment on the way
        TempFile f("wp 0 0 0\nwp 0 0 0\nwp 4 0 0\n");
        TrackData track;
        track.loadTrack(f.path);
        expectNear(Ogre::Vector3(1, 0, 0), track.pointAlong(0, 1.0f));
        expectNear(Ogre::Vector3(1, 0, 0), track.pointAlong(2, 5.0f));
    }
}
