// Race simulation benchmark: one simulated race frame on Track3 (physics
// step, then the registry's update with both computer drivers armed against
// each other, as "ravelin --headless" races), headless. A small timing
// harness printing medians and the 99th percentile: a whole headless race,
// the race frame, Bullet's share of the same frames, and the race frame
// with 200 projectiles kept in flight.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <unistd.h>

#include <sstream>

#include <btBulletDynamicsCommon.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>

#include "core/headlessengine.h"
#include "physics/dynamicsworld.h"
#include "physics/physics.h"
#include "program/headlessrunner.h"
#include "race/aicarbehavior.h"
#include "race/bullet.h"
#include "race/car.h"
#include "race/icarbehavior.h"
#include "race/objectmanager.h"
#include "race/raceworld.h"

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

    // Bullet's own share of the same race frames: the time spent inside its
    // substeps (from the pre-tick to the post-tick callback), with the
    // cars driving and shooting, so every body is awake and every force
    // acts. Stepping the world on its own would let the cars roll to a stop
    // and fall asleep, and would time a world that does nothing.
    struct BulletShare
    {
        Clock::time_point substepStart;
        double            frameUs = 0.0;
    };

    void preTick(btDynamicsWorld* world, btScalar)
    {
        static_cast<BulletShare*>(world->getWorldUserInfo())->substepStart = Clock::now();
    }

    void postTick(btDynamicsWorld* world, btScalar)
    {
        BulletShare* share = static_cast<BulletShare*>(world->getWorldUserInfo());
        share->frameUs += std::chrono::duration<double, std::micro>(Clock::now() - share->substepStart).count();
    }

    // Fills `frame` with the whole race frames and returns Bullet's share of
    // the same frames.
    Figures measureBulletShare(RaceWorld& world, int frames, Figures& frame)
    {
        btDiscreteDynamicsWorld* bullet = world.getPhysics()->getDynamicsWorld()->getBulletWorld();
        BulletShare share;
        bullet->setInternalTickCallback(preTick, &share, true);
        bullet->setInternalTickCallback(postTick, &share, false);
        std::vector<double> samples, whole;
        samples.reserve(frames);
        whole.reserve(frames);
        for (int i = 0; i < frames; ++i)
        {
            share.frameUs = 0.0;
            const Clock::time_point start = Clock::now();
            world.step();
            whole.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            samples.push_back(share.frameUs);
        }
        frame = summarise(whole);
        bullet->setInternalTickCallback(nullptr, nullptr, true);
        bullet->setInternalTickCallback(nullptr, nullptr, false);
        return summarise(samples);
    }
}

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // each figure shows as it is measured, piped or not
    // The track files are read from the game directory, as the game does.
    if (chdir(RAVELIN_GAME_DIR) != 0)
    {
        std::fprintf(stderr, "[bench_racesim] cannot enter %s\n", RAVELIN_GAME_DIR);
        return 1;
    }
    HeadlessEngine engine("", RAVELIN_GAME_DIR);
    engine.loadGamePlugin("Plugin_ParticleFX");
    engine.addGameGroups();
    Ogre::SceneManager* scene = engine.getRoot()->createSceneManager("DefaultSceneManager", "ST_GENERIC");

    const int frames = 3600;   // one simulated minute
    const double frameUs = RaceWorld::FRAME_MS * 1000.0;

    // A whole headless race as "ravelin --headless" runs it (seed 1, car1),
    // timed from set-up to the finish.
    {
        HeadlessOptions options;
        options.quiet = true;
        std::ostringstream out, err;
        const Clock::time_point start = Clock::now();
        const int status = HeadlessRunner::race(scene, options, out, err);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("headless race (seed 1, car1): status %d, %.2f s wall\n", status, wall);
    }

    RaceWorld world(scene, 1);
    world.setupRace(1, RaceWorld::carSceneFile("car1"), new AICarBehavior(), new AICarBehavior());
    Car* user = world.getUserCar();
    // Both drivers armed against each other, as the headless race has them.
    user->getBehavior()->onShotBy(world.getAiCar());
    world.getAiCar()->getBehavior()->onShotBy(user);
    world.run(20.0f);   // past the first pickups: both cars shoot

    const Figures plain = measure(world, user, 0, frames);
    Figures sameFrames;
    const Figures raw = measureBulletShare(world, frames, sameFrames);
    const Figures loaded = measure(world, user, 200, frames);

    std::printf("race frame, Track3, both cars driving and shooting: median %.1f us, p99 %.1f us, %.0fx real time\n",
                plain.median, plain.p99, frameUs / plain.median);
    std::printf("Bullet's substeps within race frames: median %.1f us against the whole frame's %.1f us; frame / Bullet %.2f\n",
                raw.median, sameFrames.median, sameFrames.median / raw.median);
    std::printf("race frame with 200 projectiles in flight: median %.1f us, p99 %.1f us (%d in flight)\n",
                loaded.median, loaded.p99, bulletsInFlight());
    std::printf("shots fired: userCar1 %d, aiCar1 %d\n", user->getLedger().getShotsFired(),
                world.getAiCar()->getLedger().getShotsFired());
    return 0;
}
