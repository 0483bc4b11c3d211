// Degenerate waypoint sets drive the computer car for 10,000 frames on a
// real rig: every loop ends, and neither the car nor its driver ever holds a
// value that is not finite.
#include <gtest/gtest.h>

#include <cmath>

#include <OgreSceneNode.h>

#include "physics/physics.h"
#include "race/aicarbehavior.h"
#include "race/car.h"
#include "race/trackdata.h"
#include "headlessrace.h"
#include "race/raceworld.h"
#include "scratchdir.h"

namespace
{
    bool finite(const Ogre::Vector3& v)
    {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }
}

TEST(DegenerateGeometry, ComputerDriverStaysFiniteFor10000Frames)
{
    // `passes`: a waypoint index the driver must reach at some frame, or -1
    // (a repeated waypoint must not hold it on a segment of no length).
    struct Row { const char* what; const char* track; int passes; };
    const Row rows[] = {
        { "no waypoint",           "width 4\n", -1 },
        { "one waypoint",          "wp 3 0 3\nwidth 4\n", -1 },
        { "duplicate consecutive", "wp 0 0 0\nwp 0 0 0\nwp 20 0 0\nwp 20 0 0\nwp 20 0 20\nwidth 4\n", 1 },
        { "all equal",             "wp 5 0 5\nwp 5 0 5\nwp 5 0 5\nwp 5 0 5\nwidth 4\n", -1 },
        { "NaN values",            "wp nan 0 0\nwp 0 0 0\nwp 0 nan 9\nwp 30 0 0\nwp 30 0 30\nwidth nan\n", -1 },
        { "zero width",            "wp 0 0 0\nwp 40 0 0\nwp 40 0 40\nwidth 0\n", -1 },
    };
    headless::EngineScope engine;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        RaceWorld race{headless::sceneManager()};
        headless::addGround(race);
        ScratchDir files;
        TrackData track;
        track.loadTrack(files.write("degenerate.track", row.track));
        AICarBehavior* driver = new AICarBehavior();
        Car* car = addBoxCar(race, "aiCar1", driver, Ogre::Vector3(0, 1, 0), &track, headless::HEAVY_CAR);

        bool passed = row.passes < 0;
        for (int frame = 0; frame < 10000; ++frame)
        {
            race.step(16);
            ASSERT_TRUE(finite(car->getChassisNode()->getPosition())) << "frame " << frame;
            ASSERT_TRUE(finite(car->velocity)) << "frame " << frame;
            ASSERT_TRUE(std::isfinite(car->speed)) << "frame " << frame;
            if (track.getWaypointCount() >= 2)
            {
                ASSERT_GE(driver->getCurrentWaypoint(), 0);
                ASSERT_LT(driver->getCurrentWaypoint(), track.getWaypointCount());
                ASSERT_LT(driver->getNextWaypoint(), track.getWaypointCount());
            }
            passed = passed || driver->getCurrentWaypoint() == row.passes;
        }
        EXPECT_TRUE(passed) << "the driver never got to waypoint " << row.passes;
    }
}
