// Can the wheels alone give one car the best getaway and another the best
// speed at the end of a straight? Every car shares one mass, power and
// friction (test.car), so what sets them apart is where their wheels stand.
// This tries random wheel layouts on each of the player's three cars, headless
// on the real physics, and measures for each: 0-60 mph, the speed 200 units
// from a standing start with W held (Track3's start straight is that long)
// and the top speed on open ground. Layouts that tip or shake at speed are
// left out. Then it fits the straight's speed against the 0-60 time and prints
// how far any layout lies from that line: if the spread is small beside the
// gap between two cars, no layout makes the quicker starter the slower one at
// the end of the straight.
//
// A layout moves each wheel at run time: front and rear axle along the car,
// the wheels' height against the centre of mass, and each pair's size (the
// node's scale, which the physics fits its wheel ball to). The body and its
// guard rail stay as the generator made them.
//
//   build/bench/bench_layouts [layouts per car, 150] [seed, 1]   (from build/game)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "drivingkit.h"
#include "race/car.h"
#include "race/usercarbehavior.h"

using namespace drivingkit;

namespace
{
    struct Layout
    {
        float frontScale, rearScale;   // wheel size against the car's own
        float frontShift, rearShift;   // axle moved along the car, units
        float lift;                    // wheels moved up against the centre of mass, units
    };

    struct Run
    {
        float zeroToSixty = -1.0f;     // seconds
        float at200       = -1.0f;     // units/s, 200 units from standing
        float top         = 0.0f;      // units/s on open ground
        bool  steady      = true;      // upright and no dip in speed on the way
    };

    void apply(Car* car, const Layout& l)
    {
        for (int i = 0; i < Car::WHEEL_COUNT; ++i)
        {
            Ogre::Vector3 offset = car->getWheelOffset(i);
            const bool front = offset.z > 0.0f;
            offset.z += front ? l.frontShift : l.rearShift;
            offset.y += l.lift;
            car->setWheelOffset(i, offset);
            const float s = front ? l.frontScale : l.rearScale;
            car->getWheelNode(i)->setScale(s, s, s);
        }
    }

    Run measure(const char* sceneFile, const Layout& layout)
    {
        Run run;
        RaceWorld world{headless::sceneManager()};
        world.addFloor();
        Car* car = world.addCar("userCar1", new UserCarBehavior(), sceneFile, Ogre::Vector3(0, 1, 0));
        apply(car, layout);
        place(car, Ogre::Vector3(0, 0.4f, 0), Ogre::Vector3::UNIT_Z);
        world.run(1.5f);
        const Ogre::Vector3 start = car->getChassisNode()->_getDerivedPosition();
        press(world, OIS::KC_W);
        const float dt = RaceWorld::FRAME_MS / 1000.0f;
        float bestAt = 0.0f;
        for (float t = dt; t < 60.0f && t - bestAt < 3.0f; t += dt)
        {
            world.step();
            const float mph = car->speed * Car::MPH_PER_UNIT;
            if (run.zeroToSixty < 0.0f && mph >= 60.0f)
                run.zeroToSixty = t;
            if (run.at200 < 0.0f && (car->getChassisNode()->_getDerivedPosition() - start).length() >= 200.0f)
                run.at200 = car->speed;
            if (car->speed > run.top + 0.02f)
            {
                run.top = car->speed;
                bestAt = t;
            }
            if (upness(car) < 0.95f || (run.top - car->speed) * Car::MPH_PER_UNIT > 3.0f)
                run.steady = false;
        }
        return run;
    }
}

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int perCar = argc > 1 ? std::max(1, std::atoi(argv[1])) : 150;
    std::mt19937 random(argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1u);
    auto between = [&random](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };

    struct Point { const char* car; Layout layout; Run run; };
    std::vector<Point> points;
    for (const char* sceneFile : PLAYER_CARS)
    {
        const Run asMade = measure(sceneFile, Layout{1, 1, 0, 0, 0});
        std::printf("%-18s as made: 0-60 %.2f s, %.0f mph after 200 units, top %.0f mph\n", sceneFile,
                    asMade.zeroToSixty, asMade.at200 * Car::MPH_PER_UNIT, asMade.top * Car::MPH_PER_UNIT);
        for (int i = 0; i < perCar; ++i)
        {
            const Layout l{between(0.85f, 1.2f), between(0.85f, 1.25f), between(-0.25f, 0.1f), between(-0.2f, 0.2f),
                           between(-0.05f, 0.05f)};
            const Run r = measure(sceneFile, l);
            if (r.steady && r.zeroToSixty > 0.0f && r.at200 > 0.0f)
                points.push_back({sceneFile, l, r});
        }
    }
    if (points.size() < 3)
    {
        std::printf("too few steady layouts (%zu) to fit\n", points.size());
        headless::shutdown();
        return 1;
    }

    // Least squares: mph after 200 units against seconds to 60 mph.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Point& p : points)
    {
        const double x = p.run.zeroToSixty, y = p.run.at200 * Car::MPH_PER_UNIT;
        sx += x; sy += y; sxx += x * x; sxy += x * y;
    }
    const double n = static_cast<double>(points.size());
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx), intercept = (sy - slope * sx) / n;
    double squares = 0;
    const Point* most = &points.front();
    const Point* least = &points.front();
    auto residual = [&](const Point& p) { return p.run.at200 * Car::MPH_PER_UNIT - (slope * p.run.zeroToSixty + intercept); };
    for (const Point& p : points)
    {
        squares += residual(p) * residual(p);
        if (residual(p) > residual(*most))
            most = &p;
        if (residual(p) < residual(*least))
            least = &p;
    }
    std::printf("%zu steady layouts of %d: mph after 200 units = %.1f x (0-60 s) + %.1f, "
                "spread round the line %.1f mph (standard deviation)\n",
                points.size(), 3 * perCar, slope, intercept, std::sqrt(squares / n));
    for (const Point* p : {most, least})
        std::printf("  %+.1f mph from the line: %s, wheels %.2f / %.2f, axles %+.2f / %+.2f, lift %+.3f: "
                    "0-60 %.2f s, %.0f mph after 200 units, top %.0f mph\n",
                    residual(*p), p->car, p->layout.frontScale, p->layout.rearScale, p->layout.frontShift,
                    p->layout.rearShift, p->layout.lift, p->run.zeroToSixty, p->run.at200 * Car::MPH_PER_UNIT,
                    p->run.top * Car::MPH_PER_UNIT);
    headless::shutdown();
    return 0;
}
