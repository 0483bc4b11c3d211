// The car's rules: damage, death and respawn, checkpoints, firing, and its
// properties file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headlessrace.h"
#include "race/car.h"
#include "scratchdir.h"

namespace
{
    // A car that takes part in no physics: the rules only.
    struct CarRules : public ::testing::Test
    {
        RaceWorld world{headless::sceneManager()};
        Car*      car = new Car("userCar1");
        CarRules()
        {
            headless::addGates(world);
            car->init(world.getSceneManager(), world.getTrack(), nullptr);
        }
        ~CarRules() override { delete car; }

        void send(const std::string& event, int times = 1)
        {
            for (int i = 0; i < times; ++i)
                car->message(event);
        }
    };
}

TEST_F(CarRules, WallDamageNeedsSpeedAndCoolsDown)
{
    struct Row { float speed; unsigned long waitMs; float hitPoints; };
    const Row rows[] = {
        { 4.9f, 0, 100.0f },    // 19.7 mph: too slow to hurt
        { 5.0f, 0, 95.0f },     // 20.1 mph: hurts
        { 30.0f, 0, 95.0f },    // cool-down runs
        { 30.0f, 500, 95.0f },  // still within the second
        { 30.0f, 500, 90.0f },  // the second is over
    };
    for (const Row& row : rows)
    {
        if (row.waitMs)
            car->update(row.waitMs);
        car->speed = row.speed;
        send("TakeDamage_Wall");
        EXPECT_FLOAT_EQ(row.hitPoints, car->getHitPoints()) << "speed " << row.speed;
    }
}

TEST_F(CarRules, TenShotsKillAndTheDeadIgnoreEverything)
{
    send("AddWeapon");
    send("TakeDamage_Bullet", 9);
    EXPECT_FLOAT_EQ(10.0f, car->getHitPoints());
    EXPECT_TRUE(car->isAlive());
    send("TakeDamage_Bullet");
    EXPECT_FLOAT_EQ(0.0f, car->getHitPoints());
    EXPECT_FALSE(car->isAlive());
    EXPECT_EQ(0, car->getAmmo());

    for (const char* event : { "AddWeapon", "TakeDamage_Bullet", "Check1", "Check2" })
        send(event);
    EXPECT_EQ(0, car->getAmmo());
    EXPECT_FLOAT_EQ(0.0f, car->getHitPoints());
    EXPECT_EQ(0, car->getCheckpointMask());
}

TEST_F(CarRules, CheckpointMaskFinishesAtTheLastMissingGate)
{
    struct Row { std::vector<std::string> events; int finishedAt; };   // -1: never
    const Row rows[] = {
        { { "Check1", "Check2", "Check4", "Check8", "Check16", "Check32", "Check64", "Check128" }, 7 },
        { { "Check128", "Check4", "Check4", "Check1", "Check64", "Check2", "Check128", "Check32",
            "Check8", "Check16", "Check1" }, 9 },
        // a bit above 128 keeps the mask from ever being 255
        { { "Check256", "Check1", "Check2", "Check4", "Check8", "Check16", "Check32", "Check64",
            "Check128" }, -1 },
        // no number behind "Check": nothing
        { { "Check", "CheckX", "Checkpoint" }, -1 },
    };
    for (const Row& row : rows)
    {
        Car fresh("rowCar" + std::to_string(&row - rows));   // a super node of its own
        fresh.init(world.getSceneManager(), world.getTrack(), nullptr);
        for (size_t i = 0; i < row.events.size(); ++i)
        {
            fresh.message(row.events[i]);
            const bool shouldBeFinished = row.finishedAt >= 0 && static_cast<int>(i) >= row.finishedAt;
            ASSERT_EQ(shouldBeFinished, fresh.isFinished()) << "after " << row.events[i] << " #" << i;
        }
    }
}

TEST_F(CarRules, RespawnAfterFourSecondsClearsTheMaskButNotFinished)
{
    for (int bit = 1; bit <= 128; bit <<= 1)
        send("Check" + std::to_string(bit));
    ASSERT_TRUE(car->isFinished());
    send("TakeDamage_Bullet", 10);
    ASSERT_FALSE(car->isAlive());

    car->update(3500);
    EXPECT_FALSE(car->isAlive());
    car->update(500);
    EXPECT_TRUE(car->isAlive());
    EXPECT_FLOAT_EQ(100.0f, car->getHitPoints());
    EXPECT_EQ(0, car->getCheckpointMask());
    EXPECT_TRUE(car->isFinished());
}

TEST_F(CarRules, EachLapPassesEveryGateAgainAndTheLastLapFinishes)
{
    // After each run of the eight gates: laps done, the mask left, finished.
    struct Row { int laps; std::vector<int> lapsDone; std::vector<int> mask; int finishedAfter; };
    const Row rows[] = {
        { 1, { 1, 1 }, { 255, 255 }, 1 },          // one lap: the race as it always was
        { 3, { 1, 2, 3, 3 }, { 0, 0, 255, 255 }, 3 },
        { 5, { 1, 2, 3, 4, 5 }, { 0, 0, 0, 0, 255 }, 5 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.laps);
        Car fresh("lapCar" + std::to_string(row.laps));   // its own super node
        fresh.init(world.getSceneManager(), world.getTrack(), nullptr);
        fresh.setLapCount(row.laps);
        for (size_t run = 0; run < row.lapsDone.size(); ++run)
        {
            for (int bit = 1; bit <= 128; bit <<= 1)
                fresh.message("Check" + std::to_string(bit));
            EXPECT_EQ(row.lapsDone[run], fresh.getLapsDone()) << "run " << run;
            EXPECT_EQ(row.mask[run], fresh.getCheckpointMask()) << "run " << run;
            EXPECT_EQ(static_cast<int>(run) + 1 >= row.finishedAfter, fresh.isFinished()) << "run " << run;
        }
        EXPECT_EQ(static_cast<size_t>(row.laps), fresh.getLedger().getLapEnds().size());
    }

    // A respawn mid-lap clears that lap's gates, not the laps done.
    car->setLapCount(2);
    for (int bit = 1; bit <= 128; bit <<= 1)
        send("Check" + std::to_string(bit));
    send("Check1");
    send("Check2");
    send("TakeDamage_Bullet", 10);
    car->update(4000);
    ASSERT_TRUE(car->isAlive());
    EXPECT_EQ(1, car->getLapsDone());
    EXPECT_EQ(0, car->getCheckpointMask());
    for (int bit = 1; bit <= 64; bit <<= 1)
        send("Check" + std::to_string(bit));
    EXPECT_FALSE(car->isFinished());
    send("Check128");
    EXPECT_TRUE(car->isFinished());
    EXPECT_EQ(2, car->getLapsDone());
}

TEST_F(CarRules, FiringNeedsAmmunitionAndHalfASecond)
{
    EXPECT_FALSE(car->canFire());   // no ammunition
    send("AddWeapon");
    EXPECT_EQ(30, car->getAmmo());
    ASSERT_TRUE(car->canFire());
    car->markFired(true);
    EXPECT_EQ(29, car->getAmmo());
    EXPECT_FALSE(car->canFire());
    car->update(250);
    EXPECT_FALSE(car->canFire());
    car->update(250);
    EXPECT_TRUE(car->canFire());
    EXPECT_TRUE(car->canFire());    // the cool-down was cleared by the first yes

    for (int i = 0; i < 29; ++i)
        car->markFired(false);
    EXPECT_EQ(0, car->getAmmo());
    EXPECT_FALSE(car->canFire());
}

// ------------------------------------------------------------------ properties file

namespace
{
    struct PropertiesFile
    {
        ScratchDir  folder{"ravelin_props_"};
        std::string path;
        explicit PropertiesFile(const std::string& text) : path(folder.write("test.car", text)) {}
    };
}

TEST_F(CarRules, PropertiesFileKeepsItsLineFormat)
{
    struct Row { const char* text; float maxVelocity, mass, power; const char* mesh; };
    const Row rows[] = {
        { "mesh car.mesh\nmaxvelocity 30\nmaxaccel 4\nmass 80\npower 250\n", 30, 80, 250, "car.mesh" },
        // unknown keyword: its words become keywords, its line break sticks to the next one
        { "colour red\nmass 80\npower 250\n", 0, 0, 0, "" },
        // an empty line makes the next keyword unrecognised
        { "mass 80\n\npower 250\nmaxvelocity 30\n", 0, 80, 0, "" },
        // a value over its limit fails the stream: nothing after it is read
        { "mass 1234567890\npower 250\n", 0, 123456789.0f, 0, "" },
        { "mass 123456789\npower 250\n", 0, 123456789.0f, 250, "" },
        // the last line may end without a line break
        { "power 250", 0, 0, 250, "" },
    };
    for (const Row& row : rows)
    {
        PropertiesFile file(row.text);
        Car fresh("aiCar1");
        fresh.loadProperties(file.path.c_str());
        EXPECT_FLOAT_EQ(row.maxVelocity, fresh.getMaxVelocity()) << row.text;
        EXPECT_FLOAT_EQ(row.mass, fresh.getMass()) << row.text;
        EXPECT_FLOAT_EQ(row.power, fresh.getPower()) << row.text;
        EXPECT_EQ(row.mesh, fresh.getMeshName()) << row.text;
    }
}

TEST_F(CarRules, MissingPropertiesFileLeavesZeros)
{
    Car fresh("aiCar1");
    fresh.loadProperties("/nonexistent/test.car");
    EXPECT_EQ(0.0f, fresh.getMass());
    EXPECT_EQ(0.0f, fresh.getPower());
}

// A car's own properties file is read after "test.car": a value it names
// replaces the shared one, the rest stay; without the file the car is as
// "test.car" makes it; a drag or lock it cannot race with gives way to the
// shared one.
TEST_F(CarRules, OwnPropertiesFileReplacesWhatItNames)
{
    Car shared("shared");
    shared.init(world.getSceneManager(), nullptr, nullptr);
    struct Row { const char* text; float mass, power, drag, steering, topSpeed; };
    const Row rows[] = {
        { nullptr, shared.getMass(), shared.getPower(), Car::SHARED_DRAG, 0.15f, 0.0f },
        { "power 120\ndrag 0.06\ntopspeed 31\n", shared.getMass(), 120.0f, 0.06f, 0.15f, 31.0f },
        { "mass 90\nsteering 0.3\n", 90.0f, shared.getPower(), Car::SHARED_DRAG, 0.3f, 0.0f },
        { "drag 0.7\nsteering -1\n", shared.getMass(), shared.getPower(), Car::SHARED_DRAG, 0.15f, 0.0f },
        { "power 0\n", shared.getMass(), Car::SHIPPED_POWER, Car::SHARED_DRAG, 0.15f, 0.0f },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text ? row.text : "no file");
        ScratchDir folder{"ravelin_owncar_"};
        Car car("ownCar" + std::to_string(&row - rows));
        car.setOwnPropertiesFile(row.text ? folder.write("own.car", row.text) : folder.path() + "/missing.car");
        car.init(world.getSceneManager(), nullptr, nullptr);
        EXPECT_FLOAT_EQ(row.mass, car.getMass());
        EXPECT_FLOAT_EQ(row.power, car.getPower());
        EXPECT_FLOAT_EQ(row.drag, car.getDrag());
        EXPECT_FLOAT_EQ(row.steering, car.getSteering());
        EXPECT_FLOAT_EQ(row.topSpeed, car.getTopSpeed());
    }
}
