// Race simulation benchmark: one simulated race frame on Track3 (physics
// step, then the registry's update with both drivers), at 60 Hz, headless.
// A small timing harness printing medians and the 99th percentile, first
// with no projectiles in flight, then with 200 kept in flight.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <unistd.h>

#include <OIS/OISKeyboard.h>
#include <OgreSceneNode.h>

#include "headlessrace.h"
#include "race/aicarbehavior.h"
#include "race/bullet.h"
#include "race/car.h"
#include "race/objectmanager.h"
#include "race/usercarbehavior.h"

namespace
{
    using Clock = std::chrono::steady_clock;

    struct Figures
    {
        double median;   // microseconds
        double p99;      // microseconds
    };

    Figures summarise(std::vector<double> samples)
    {
        std::sort(samples.begin(), samples.end());
        return { samples[samples.size() / 2], samples[samples.size() * 99 / 100] };
    }

    int bulletsInFlight()
    {
        int count = 0;
        for (Object* object : ObjectManager::getSingletonPtr()->getObjects())
            if (dynamic_cast<Bullet*>(object))
                ++count;
        return count;
    }

    // Projectiles fired straight up from high above the circuit: they meet
    // nothing and stay in flight for their full ten seconds.
    void topUpBullets(Car* shooter, int wanted)
    {
        static int spread = 0;
        for (int n = bulletsInFlight(); n < wanted; ++n, ++spread)
        {
            const Ogre::Vector3 from(float(spread % 40) * 5.0f - 100.0f, 60.0f, float(spread / 40 % 40) * 5.0f - 100.0f);
            ObjectManager::fireBullet(from, Ogre::Vector3::UNIT_Y, 50.0f, Ogre::Quaternion::IDENTITY, shooter);
        }
    }

    Figures measure(RaceWorld& world, Car* shooter, int bullets, int frames)
    {
        std::vector<double> samples;
        samples.reserve(frames);
        for (int i = 0; i < frames; ++i)
        {
            if (bullets > 0)
                topUpBullets(shooter, bullets);
            const Clock::time_point start = Clock::now();
            world.step();
            samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        return summarise(samples);
    }
}

int main()
{
    // The track files are read from the game directory, as the game does.
    if (chdir(RAVELIN_GAME_DIR) != 0)
    {
        std::fprintf(stderr, "[bench_racesim] cannot enter %s\n", RAVELIN_GAME_DIR);
        return 1;
    }
    RaceWorld world;
    world.addTrack3();
    Car* user = world.addCar("userCar1", new UserCarBehavior(), "duneCar_v2.scene", Ogre::Vector3(0, 2, 0));
    world.addCar("aiCar1", new AICarBehavior(), "Base_Car10_reduced2.scene", Ogre::Vector3(-2, 2, 3));
    UserCarBehavior::handleKeyPressed(OIS::KeyEvent(nullptr, OIS::KC_W, 0));   // both cars drive
    world.run(2.0f);

    const int frames = 3600;   // one simulated minute
    const Figures plain = measure(world, user, 0, frames);
    const Figures loaded = measure(world, user, 200, frames);

    const double frameUs = RaceWorld::FRAME_MS * 1000.0;
    std::printf("race frame, Track3, both cars driving: median %.1f us, p99 %.1f us, %.0fx real time\n",
                plain.median, plain.p99, frameUs / plain.median);
    std::printf("race frame with 200 projectiles in flight: median %.1f us, p99 %.1f us (%d in flight)\n",
                loaded.median, loaded.p99, bulletsInFlight());
    UserCarBehavior::handleKeyReleased(OIS::KeyEvent(nullptr, OIS::KC_W, 0));
    return 0;
}
