// Long play: two computer-driven cars race round Track3 shooting at each
// other, picking up ammunition, dying and coming back, for a long stretch of
// simulated time. The suite plays two minutes; the long-play command in the
// docs/figures.md sets RAVELIN_LONGPLAY_SECONDS=1800 and runs it under the sanitizers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include <OgreSceneNode.h>

#include "headlessrace.h"
#include "race/aicarbehavior.h"
#include "race/aiweaponbehavior.h"
#include "race/bullet.h"
#include "race/car.h"
#include "race/objectmanager.h"

namespace
{
    float longPlaySeconds()
    {
        const char* text = std::getenv("RAVELIN_LONGPLAY_SECONDS");
        const float seconds = text ? std::strtof(text, nullptr) : 0.0f;
        return seconds > 0.0f ? seconds : 120.0f;
    }

    bool finite(const Ogre::Vector3& v)
    {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }

    struct Tally
    {
        int shots = 0;      // projectiles of this car seen for the first time
        int deaths = 0;     // alive -> dead
        int respawns = 0;   // dead -> alive
        bool wasAlive = true;
    };
}

TEST(LongPlay, TwoComputerCarsRaceShootDieAndRespawn)
{
    const float seconds = longPlaySeconds();
    RaceWorld world{headless::sceneManager()};
    world.addTrack3();
    AICarBehavior* firstDriver = new AICarBehavior();
    AICarBehavior* secondDriver = new AICarBehavior();
    Car* cars[2] = {
        world.addCar("aiCar1", firstDriver, "Base_Car10_reduced2.scene", Ogre::Vector3(0, 2, 0)),
        world.addCar("aiCar2", secondDriver, "haloCar_v2.scene", Ogre::Vector3(-2, 2, 3))};
    // Both have been shot at once already: each fires at the other whenever
    // it comes into its cone.
    firstDriver->getWeapon()->setTarget(cars[1]);
    secondDriver->getWeapon()->setTarget(cars[0]);

    Tally tally[2];
    std::set<const Object*> seenShots;
    size_t mostObjects = 0;
    const int frames = static_cast<int>(seconds * 1000.0f / RaceWorld::FRAME_MS);
    const int frameOfAMinute = 60 * 1000 / RaceWorld::FRAME_MS;
    for (int frame = 1; frame <= frames; ++frame)
    {
        // Ammunition as from the pickups along the way, and once a minute a
        // car wrecked outright, so deaths and respawns keep coming.
        for (Car* car : cars)
            if (car->isAlive() && car->getAmmo() < 5)
                car->message("AddWeapon");
        if (frame % frameOfAMinute == 0)
        {
            Car* victim = cars[(frame / frameOfAMinute) % 2];
            for (int hit = 0; hit < 10 && victim->isAlive(); ++hit)
                victim->message("TakeDamage_Bullet");
        }

        world.step();

        const std::vector<Object*>& objects = ObjectManager::getSingletonPtr()->getObjects();
        mostObjects = std::max(mostObjects, objects.size());
        for (Object* object : objects)
            if (Bullet* bullet = dynamic_cast<Bullet*>(object))
                if (seenShots.insert(bullet).second)
                    ++tally[bullet->getOwner() == cars[0] ? 0 : 1].shots;
        for (int i = 0; i < 2; ++i)
        {
            Car* car = cars[i];
            ASSERT_TRUE(finite(car->getChassisNode()->_getDerivedPosition())) << car->getName() << " frame " << frame;
            ASSERT_TRUE(finite(car->velocity)) << car->getName() << " frame " << frame;
            ASSERT_GT(car->getChassisNode()->_getDerivedPosition().y, -50.0f) << car->getName() << " fell through";
            if (tally[i].wasAlive && !car->isAlive())
                ++tally[i].deaths;
            if (!tally[i].wasAlive && car->isAlive())
                ++tally[i].respawns;
            tally[i].wasAlive = car->isAlive();
        }
        // Projectiles that hit or expire are gone the same frame; the set only
        // needs the ones still flying.
        if (frame % 600 == 0)
        {
            std::set<const Object*> flying;
            for (Object* object : objects)
                if (seenShots.count(object))
                    flying.insert(object);
            seenShots.swap(flying);
        }
    }

    const int minutes = static_cast<int>(seconds / 60.0f);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(cars[i]->getName());
        EXPECT_GT(tally[i].shots, 0);
        EXPECT_GE(tally[i].deaths, minutes / 2);
        EXPECT_GE(tally[i].respawns, tally[i].deaths - 1);
    }
    // Two cars, eight gates, the pickups and a couple of seconds of fire:
    // nothing piles up in the registry.
    EXPECT_LT(mostObjects, 120u);
    std::printf("[longplay] %.0f s: shots %d/%d, deaths %d/%d, respawns %d/%d, most objects %zu\n", seconds,
                tally[0].shots, tally[1].shots, tally[0].deaths, tally[1].deaths, tally[0].respawns,
                tally[1].respawns, mostObjects);
}
