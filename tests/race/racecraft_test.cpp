// Racecraft of the computer drivers in a field: a driver low on ammunition
// turns aside for a box near its line and comes back to the line; one with
// enough ammunition, or the game's own driver, keeps to its line. A full
// field leaves the grid without a car put back on the track.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "headlessrace.h"
#include "program/headlessrunner.h"
#include "race/aicarbehavior.h"
#include "race/car.h"
#include "race/driverprofile.h"
#include "race/objectmanager.h"
#include "race/pickupobject.h"
#include "race/trackdata.h"
#include "scratchdir.h"

TEST(Racecraft, LowOnAmmunitionTakesTheBoxBesideItsLineAndComesBack)
{
    // Track3's start straight runs down -x along z = 0; the box stands
    // beside it, well clear of the track's own boxes.
    const Ogre::Vector3 BOX(-45.0f, 0.0f, 4.0f);
    struct Row { const char* what; DriverProfile driver; int ammo; bool takes; };
    const DriverProfile field = DriverProfile::forLevel(RaceSetup::NORMAL, false).inField();
    const Row rows[] = {
        { "in a field, no ammunition",       field,           0,  true  },
        { "in a field, nine projectiles",    field,           9,  true  },
        { "in a field, thirty projectiles",  field,           30, false },
        { "Hard in a field, no ammunition",  DriverProfile::forLevel(RaceSetup::HARD, false).inField(), 0, true },
        { "the game's own driver",           DriverProfile(), 0,  false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        RaceWorld world(headless::sceneManager(), 3);
        world.addTrack3();
        PickupObject* box = new PickupObject("AmmoBox", 99, BOX.x, BOX.y, BOX.z);
        ObjectManager::getSingletonPtr()->add(box);
        AICarBehavior* driver = new AICarBehavior();
        driver->setProfile(row.driver);
        Car* car = world.addCar("aiCar1", driver, "Base_Car10_reduced2.scene", Ogre::Vector3(0, 2, 0));
        for (int i = 0; i < row.ammo; i += 30)
            car->message("AddWeapon");
        while (car->getAmmo() > row.ammo)
            car->markFired(false);
        ASSERT_EQ(row.ammo, car->getAmmo());

        // Down the straight until well past the box.
        float widest = 0.0f;
        while (car->getWorldPosition().x > -140.0f && world.getElapsedMs() < 20000)
        {
            world.step();
            widest = std::max(widest, car->getWorldPosition().z);
        }
        ASSERT_LT(car->getWorldPosition().x, -140.0f);
        EXPECT_EQ(row.takes, !box->isAvailable());
        if (row.takes)
            EXPECT_GT(widest, 2.5f);
        else
            EXPECT_LT(widest, 1.5f);
        // Back on its line (the path down the straight) afterwards.
        EXPECT_LT(std::fabs(car->getWorldPosition().z), 1.5f);
    }
}

TEST(Racecraft, AFullFieldLeavesTheGridWithoutARespawn)
{
    // Six cars two abreast, every level, a few seeds (each its own grid
    // order and drivers): nobody wrecked, stuck or overturned in the
    // first ten seconds.
    ScratchDir scratch;
    for (RaceSetup::Difficulty level : { RaceSetup::EASY, RaceSetup::NORMAL, RaceSetup::HARD })
        for (std::uint64_t seed = 1; seed <= 4; ++seed)
        {
            SCOPED_TRACE(std::string(RaceSetup::difficultyName(level)) + " seed " + std::to_string(seed));
            HeadlessOptions options;
            options.setup.opponents = 5;
            options.setup.laps = 3;
            options.setup.difficulty = level;
            options.seed = seed;
            options.seconds = 10;
            options.quiet = true;
            options.reportFile = scratch.path() + "/start.json";
            std::ostringstream out, err;
            HeadlessRunner::race(headless::sceneManager(), options, out, err);
            ASSERT_EQ("", err.str());
            std::ifstream file(options.reportFile);
            const nlohmann::json report = nlohmann::json::parse(file);
            for (const nlohmann::json& car : report["cars"])
            {
                EXPECT_EQ(0u, car["respawns"].size()) << car["name"] << ": " << car["respawns"].dump();
                EXPECT_EQ(0u, car["wrecks"].size()) << car["name"] << ": " << car["wrecks"].dump();
            }
        }
}
