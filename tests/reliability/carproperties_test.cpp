// Damaged car properties files ("test.car"): every row ends with the five
// values either read, kept at their previous value with one log line, or
// left at 0 — never a crash or a value the car rig cannot take.
#include <gtest/gtest.h>

#include <cmath>

#include "corruption.h"
#include "physics/physics.h"
#include "race/car.h"

TEST(CorruptCarProperties, EndsInUsableValues)
{
    const std::string good = "mesh Car.mesh\nmaxvelocity 40\nmaxaccel 10\nmass 800\npower 1200\n";
    struct Row { const char* what; bool exists; std::string text; float mass; float power; float maxVelocity; int logLines; };
    const float ANY = -1.0f;     // the row does not fix the values
    const int   ANY_LINES = -1;  // nor the log lines
    const Row rows[] = {
        { "missing",        false, "",                                   0, 0, 0, 0 },
        { "empty",          true,  "",                                   0, 0, 0, 0 },
        { "truncated",      true,  good.substr(0, 40),                   0, 0, 40, 0 },
        { "binary garbage", true,  reliability::garbage(4096, 3),        ANY, ANY, ANY, ANY_LINES },
        { "100 kB keyword", true,  std::string(100000, 'm') + " 5\n" + good, 0, 0, 0, 0 },
        // the over-long value fails the stream after its first 9 characters
        { "100 kB value",   true,  "mass " + std::string(100000, '1') + "\npower 9\n", 111111111.0f, 0, 0, 0 },
        { "100 kB mesh",    true,  "mesh " + std::string(100000, 'x') + "\nmass 9\n", 0, 0, 0, 0 },
        { "non-numeric",    true,  "mass heavy\npower x\nmaxvelocity ?\n",  0, 0, 0, 0 },
        { "NaN",            true,  good + "mass nan\npower -nan\nmaxvelocity nan\n", 800, 1200, 40, 3 },
        { "1e30",           true,  good + "mass 1e30\npower -1e30\nmaxvelocity 1e30\n", 800, 1200, 40, 3 },
        { "infinity",       true,  "mass inf\npower 1e999\nmaxvelocity 1e99\n", 0, 0, 0, 3 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        const std::string path = row.exists ? dir.write("test.car", row.text) : dir.path() + "/test.car";
        LogCapture log;
        {
            Car car("userCar1");
            car.loadProperties(path.c_str());
            for (float v : {car.getMass(), car.getPower(), car.getMaxVelocity(), car.getMaxAccel()})
                EXPECT_TRUE(std::isfinite(v) && std::fabs(v) <= Car::MAX_PROPERTY_MAGNITUDE) << v;
            if (row.mass != ANY)
            {
                EXPECT_FLOAT_EQ(row.mass, car.getMass());
                EXPECT_FLOAT_EQ(row.power, car.getPower());
                EXPECT_FLOAT_EQ(row.maxVelocity, car.getMaxVelocity());
            }
        }
        if (row.logLines >= 0)
        {
            EXPECT_EQ(row.logLines, log.count("[Car] ")) << log.all();
        }
    }
}

// The race reads test.car as above, then keeps the car drivable: a file that
// leaves no mass, power or top speed races with the values the game ships,
// and one log line names the file and what it gave.
TEST(CorruptCarProperties, RaceWithTheShippedValuesWhenUndrivable)
{
    const std::string good = "mesh duneCar_v2_body.mesh\nmaxvelocity 40\nmaxaccel 10\nmass 100\npower 150\n";
    struct Row { const char* what; bool exists; std::string text; const char* logged; };
    const Row rows[] = {
        { "shipped",        true,  good,                                  nullptr },
        { "missing",        false, "",                                    "(mass 0, power 0, maxvelocity 0)" },
        { "empty",          true,  "",                                    "(mass 0, power 0, maxvelocity 0)" },
        { "mass 0",         true,  "maxvelocity 40\nmass 0\npower 150\n", "(mass 0)" },
        { "mass -5",        true,  "maxvelocity 40\nmass -5\npower 150\n", "(mass -5)" },
        { "power -1",       true,  "maxvelocity 40\nmass 100\npower -1\n", "(power -1)" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        const std::string path = row.exists ? dir.write("test.car", row.text) : dir.path() + "/test.car";
        LogCapture log;
        Car car("userCar1");
        car.loadProperties(path.c_str());
        EXPECT_EQ(row.logged == nullptr, car.keepDrivable(path.c_str()));
        EXPECT_FLOAT_EQ(Car::SHIPPED_MASS, car.getMass());
        EXPECT_FLOAT_EQ(Car::SHIPPED_POWER, car.getPower());
        EXPECT_FLOAT_EQ(Car::SHIPPED_MAX_VELOCITY, car.getMaxVelocity());
        if (row.logged)
        {
            EXPECT_EQ(1, log.count("[Car] userCar1: " + path + " leaves the car undrivable")) << log.all();
            EXPECT_EQ(1, log.containing(row.logged)) << log.all();
        }
        else
            EXPECT_EQ(0, log.count("[Car] ")) << log.all();
    }

    // The shipped values are the game's own test.car, read as a race reads it.
    Car shipped("userCar1");
    const std::string file = std::string(RAVELIN_GAME_DIR) + "/test.car";
    shipped.loadProperties(file.c_str());
    EXPECT_TRUE(shipped.keepDrivable(file.c_str()));
    EXPECT_FLOAT_EQ(Car::SHIPPED_MASS, shipped.getMass());
    EXPECT_FLOAT_EQ(Car::SHIPPED_POWER, shipped.getPower());
    EXPECT_FLOAT_EQ(Car::SHIPPED_MAX_VELOCITY, shipped.getMaxVelocity());
}
