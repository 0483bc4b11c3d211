// Damaged track files: each ends in a usable path (or none) and at most the
// expected log lines, never a crash, a hang or a non-finite position.
#include <gtest/gtest.h>

#include <cmath>

#include "corruption.h"
#include "race/objectmanager.h"
#include "race/trackdata.h"

namespace
{
    const int ANY = -1;   // the row does not fix this count

    bool usable(const Ogre::Vector3& v)
    {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) &&
               std::fabs(v.x) <= 1e9f && std::fabs(v.y) <= 1e9f && std::fabs(v.z) <= 1e9f;
    }
}

TEST(CorruptTrackFile, EndsInAUsablePath)
{
    struct Row { const char* what; bool exists; std::string text; int waypoints; int logLines; };
    const Row rows[] = {
        { "missing",        false, "", 0, 0 },
        { "empty",          true,  "", 0, 0 },
        // the cut line's missing coordinate reads 0, and says so
        { "truncated",      true,  "wp 1 0 2\nwp 5 0 2\nwp 5 0", 3, 1 },
        { "binary garbage", true,  reliability::garbage(4096), ANY, ANY },
        // an over-long keyword or value fails the stream: one line says where
        { "100 kB keyword", true,  std::string(100000, 'w') + " 1 2 3\n", 0, 1 },
        // the over-long value's first 9 digits are kept
        { "100 kB value",   true,  "wp " + std::string(100000, '9') + " 0 0\nwp 1 1 1\n", 1, 1 },
        { "non-numeric",    true,  "wp a b c\nwidth w\n", 1, 0 },
        { "NaN",            true,  "wp nan 0 0\nwp 1 0 0\nwp 0 0 nan\nwp 0 0 1\nwidth nan\n", 2, 3 },
        { "1e30",           true,  "wp 1e30 0 0\nwp 0 0 0\nwp 4 0 -1e30\nwp 4 0 4\nwidth 1e30\n", 2, 3 },
        { "beyond float",   true,  "wp 1e99 0 0\nwp 0 0 0\nwp 4 0 0\nwidth 1e99\n", 2, 2 },
        { "infinity",       true,  "wp 0 inf 0\nwp 0 0 0\nwp 4 0 0\nwidth -inf\n", 2, 2 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        const std::string path = row.exists ? dir.write("Track3.track", row.text) : dir.path() + "/none.track";
        LogCapture log;
        TrackData track;
        track.loadTrack(path);

        if (row.waypoints != ANY)
        {
            EXPECT_EQ(row.waypoints, track.getWaypointCount());

        }
        if (row.logLines != ANY)
        {
            EXPECT_EQ(row.logLines, log.count("[TrackData] ")) << log.all();
        }
        EXPECT_TRUE(std::isfinite(track.getWidthSq()));
        EXPECT_TRUE(std::isfinite(track.getWidth()));
        // The computer driver walks the path from every waypoint.
        for (int i = 0; i < track.getWaypointCount(); ++i)
        {
            EXPECT_TRUE(usable(track.getWaypoint(i)));
            for (float d : {0.0f, 0.6f, 30.0f, 1e7f})
                EXPECT_TRUE(usable(track.pointAlong(i, d))) << "from " << i << " for " << d;
        }
    }
}

// Track files that cannot make a race: the race set-up asks raceProblem,
// whose reason names the file and why; files that can race give none.
TEST(UnraceableTrack, ReasonNamesTheFileAndWhy)
{
    const std::string path = "wp 0 0 0\nwp 4 0 0\nwp 8 0 0\nwp 8 0 4\nwp 4 0 4\nwp 0 0 4\nwp 0 0 2\nwp 0 0 1\nwp 0 0 0.5\nwidth 3\n";
    const std::string gates = "index 1\nindex 2\nindex 3\nindex 4\nindex 5\nindex 6\nindex 7\nindex 8\n";
    struct Row { const char* what; std::string track; std::string chk; bool withGates; const char* reason; };
    const Row rows[] = {
        { "whole",              path, gates, true,  "" },
        { "plain stage",        path, "",    false, "" },
        { "spawn lines",        path, "index 1\nspawn 0\n" + gates.substr(8), true, "" },
        { "empty track",        "", gates, true,                       "t.track: 0 waypoints" },
        { "NaN waypoint",       "wp nan nan nan\n" + path, gates, true, "t.track: the waypoint on line 1 is not a usable position" },
        { "one waypoint",       "wp 1 0 2\nwidth 3\n", gates, false,  "t.track: 1 waypoint " },
        { "all on one point",   "wp 1 0 2\nwp 1 0 2\nwp 1 0 2\nwidth 3\n", "", false, "t.track: every waypoint stands on the same point" },
        { "no width",           "wp 0 0 0\nwp 4 0 0\n", "", false,   "t.track: no path width above 0" },
        { "width 0",            "wp 0 0 0\nwp 4 0 0\nwidth 0\n", "", false, "t.track: no path width above 0" },
        { "empty gates",        path, "", true,                        "t.chklocation: 0 gates" },
        { "seven gates",        path, gates.substr(8), true,           "t.chklocation: 7 gates" },
        { "gate at waypoint 0", path, "index 0\n" + gates.substr(8), true, "t.chklocation: gate 0 names waypoint 0" },
        { "gate past the path", path, gates.substr(0, gates.size() - 8) + "index 9\n", true, "t.chklocation: gate 7 names waypoint 9" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        const std::string track = dir.write("t.track", row.track);
        const std::string chk = dir.write("t.chklocation", row.chk);
        LogCapture log;
        TrackData data;
        data.loadTrack(track);
        data.loadCheckpointLocations(chk);
        const std::string reason = data.raceProblem(row.withGates);
        if (!*row.reason)
            EXPECT_EQ("", reason);
        else
        {
            EXPECT_NE(std::string::npos, reason.find(row.reason)) << reason;
            EXPECT_EQ(0u, reason.find(dir.path())) << reason;   // the file comes first, as given
        }
    }
}

// Location files only carry indices; an index that names no waypoint (or no
// previous one, for a gate) is dropped by loadAll with one line each, so
// none of these rows creates a pickup or a gate.
TEST(CorruptLocationFile, CreatesNothingForIndicesThatNameNoWaypoint)
{
    struct Row { const char* what; bool exists; std::string text; int logLines; };
    const Row rows[] = {
        { "missing",        false, "", 0 },
        { "empty",          true,  "", 0 },
        { "truncated",      true,  "index 7\nspa", 2 },
        { "binary garbage", true,  reliability::garbage(4096, 11), ANY },
        { "100 kB line",    true,  "index " + std::string(100000, '5') + "\n", 4 },
        { "huge",           true,  "index 999999999\nindex -99999999\n", 4 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        const std::string track = dir.write("t.track", "wp 0 0 0\nwp 4 0 0\nwp 4 0 4\nwidth 3\n");
        const std::string wpn = row.exists ? dir.write("t.wpnlocation", row.text) : dir.path() + "/none";
        const std::string chk = row.exists ? dir.write("t.chklocation", row.text) : dir.path() + "/none";
        LogCapture log;
        TrackData data;
        data.loadAll(track, wpn, chk);
        ObjectManager* registry = ObjectManager::getSingletonPtr();
        EXPECT_TRUE(registry->getObjects().empty());
        delete registry;
        if (row.logLines != ANY)
        {
            EXPECT_EQ(row.logLines, log.count("[TrackData] ")) << log.all();
        }
    }
}

// A hand-edited track that the reader cannot follow says which line stopped
// it and why; the later complaints about missing waypoints say how many the
// track gave, not that the location file is wrong.
TEST(HandEditedTrackFile, LogNamesTheLineAndWhy)
{
    struct Row { const char* what; std::string text; int waypoints; const char* logged; };
    const Row rows[] = {
        { "doubled space, long coordinates", "wp 1 0 2\nwp  -113.81 -2.50 7.10\nwp 5 0 2\n", 2,
          "line 2: more than 9 characters before the end of the line ('-2.50 7.1'" },
        { "doubled space, short coordinates", "wp 1 0 2\nwp  1 2 3\nwp 5 0 2\n", 3,
          "line 2: a waypoint coordinate is missing" },
        { "leading space", "wp 1 0 2\nwp 4 0 2\n wp 5 0 2\n", 2, "line 3: a keyword is empty" },
        { "long keyword", "wp 1 0 2\nwaypointwaypointwaypoint 5 0 2\n", 1, "line 2: more than 19 characters" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        const std::string path = dir.write("Track3.track", row.text);
        LogCapture log;
        TrackData track;
        track.loadTrack(path);
        EXPECT_EQ(row.waypoints, track.getWaypointCount());
        EXPECT_EQ(1, log.containing(row.logged)) << log.all();
        EXPECT_EQ(1, log.containing("Track3.track line ")) << log.all();
    }

    ScratchDir dir;
    const std::string track = dir.write("Track3.track", "wp 0 0 0\nwp  -113.81 -2.50 7.10\nwp 4 0 4\nwp 8 0 4\n");
    const std::string wpn = dir.write("Track3.wpnlocation", "index 3\n");
    const std::string chk = dir.write("Track3.chklocation", "index 2\n");
    LogCapture log;
    TrackData data;
    data.loadAll(track, wpn, chk);
    delete ObjectManager::getSingletonPtr();
    EXPECT_EQ(1, log.containing("pickup 0 names waypoint 3, but " + track + " gave 2 waypoints")) << log.all();
    EXPECT_EQ(1, log.containing("checkpoint 0 names waypoint 2, but " + track + " gave 2 waypoints")) << log.all();
    EXPECT_EQ(0, log.containing("does not exist")) << log.all();
}
