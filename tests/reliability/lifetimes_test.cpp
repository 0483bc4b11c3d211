// Lifetimes of world objects at the awkward moments, on a real physics world
// (run under AddressSanitizer by `scripts/test.sh --sanitize`): a destroyed
// object's handler is never called, no body outlives its node, and leaving
// the race in its exit order frees everything in flight.
#include <gtest/gtest.h>

#include <OgreParticleSystem.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include "physics/eventhandler.h"
#include "physics/physics.h"
#include "physics/physicseventargs.h"
#include "race/aicarbehavior.h"
#include "race/bullet.h"
#include "race/bulletcontroller.h"
#include "race/car.h"
#include "race/carcontroller.h"
#include "race/objectmanager.h"
#include "race/trackdata.h"
#include "headlessrace.h"
#include "scratchdir.h"

namespace
{
    const Ogre::Vector3 DOWN(0, -1, 0);
    const Ogre::Vector3 CAR_START(0, 1, 0);   // where the cars' chassis start, over the ground

    // A projectile outside the registry, dropped onto the ground from a
    // small height (the test owns it).
    Bullet* dropProjectile(const Ogre::Vector3& at)
    {
        Bullet* bullet = new Bullet();
        BulletController::getSingletonPtr()->add(bullet, at, Ogre::Quaternion::IDENTITY);
        BulletController::getSingletonPtr()->shoot(bullet, DOWN, 20.0f);
        return bullet;
    }

    bool touches(IEventArgs* args, Ogre::SceneNode* node)
    {
        PhysicsEventArgs* contact = static_cast<PhysicsEventArgs*>(args);
        return contact->nodeA == node || contact->nodeB == node;
    }

    // Destroys itself inside its own contact callback.
    class SelfDestroyingProjectile : public Bullet
    {
    public:
        bool* destroyed;   // set by the destructor; owned by the test
        explicit SelfDestroyingProjectile(bool* flag) : destroyed(flag) {}
        ~SelfDestroyingProjectile() override { *destroyed = true; }
        void handleEvent(Publisher* sender, IEventArgs* args) override
        {
            if (!touches(args, getNode()))
                return;
            Bullet::handleEvent(sender, args);
            delete this;
        }
    };

    // Destroys a projectile it does not own when that projectile touches something.
    class Reaper : public EventHandler
    {
    public:
        Bullet* victim = nullptr;   // owned by the test until reaped
        explicit Reaper(Physics* p) : physics(p) { physics->subscribe(this); }
        ~Reaper() override { physics->unsubscribeNow(this); }
        void handleEvent(Publisher*, IEventArgs* args) override
        {
            if (victim && touches(args, victim->getNode()))
            {
                delete victim;
                victim = nullptr;
            }
        }
    private:
        Physics* physics;
    };

    // A registered object that destroys a projectile during its own update.
    class Saboteur : public Object
    {
    public:
        Bullet* victim = nullptr;   // owned by the test until destroyed
        void message(std::string) override {}
        void handleEvent(Publisher*, IEventArgs*) override {}
        void update(unsigned long) override
        {
            delete victim;
            victim = nullptr;
        }
    };

    int queuedProjectiles()
    {
        BulletController* c = BulletController::peekSingletonPtr();
        return c ? static_cast<int>(c->size()) : 0;
    }
}

TEST(Lifetimes, ProjectileDestroyedInItsOwnContactCallback)
{
    headless::GroundRace race;
    bool destroyed = false;
    SelfDestroyingProjectile* p = new SelfDestroyingProjectile(&destroyed);
    BulletController::getSingletonPtr()->add(p, Ogre::Vector3(0, 1, 0), Ogre::Quaternion::IDENTITY);
    BulletController::getSingletonPtr()->shoot(p, DOWN, 20.0f);
    for (int i = 0; i < 120 && !destroyed; ++i)
        race.world.step(16);
    ASSERT_TRUE(destroyed);
    EXPECT_EQ(0, queuedProjectiles());
    for (int i = 0; i < 60; ++i)
        race.world.step(16);
}

TEST(Lifetimes, ProjectileDestroyedInAnotherObjectsCallback)
{
    headless::GroundRace race;
    Reaper reaper(race.world.getPhysics());    // subscribed before the projectile: it runs first
    reaper.victim = dropProjectile(Ogre::Vector3(0, 1, 0));
    for (int i = 0; i < 120 && reaper.victim; ++i)
        race.world.step(16);
    EXPECT_EQ(nullptr, reaper.victim);
    EXPECT_EQ(0, queuedProjectiles());
    for (int i = 0; i < 60; ++i)
        race.world.step(16);
}

TEST(Lifetimes, ProjectileDestroyedWhileQueuedInItsController)
{
    headless::GroundRace race;
    const size_t bodies = race.world.getPhysics()->getBodyCount();
    Bullet* bullet = dropProjectile(Ogre::Vector3(0, 5, 0));
    race.world.step(16);
    delete bullet;                          // still flying, still in the controller's queue
    EXPECT_EQ(0, queuedProjectiles());
    EXPECT_EQ(bodies, race.world.getPhysics()->getBodyCount()) << "the body outlived its projectile";
    for (int i = 0; i < 60; ++i)
        race.world.step(16);
}

TEST(Lifetimes, ProjectileDestroyedDuringAnotherObjectsUpdate)
{
    headless::GroundRace race;
    Saboteur* saboteur = new Saboteur();
    ObjectManager::getSingletonPtr()->add(saboteur);
    saboteur->victim = dropProjectile(Ogre::Vector3(0, 5, 0));
    race.world.step(16);                   // the registry's walk destroys it
    EXPECT_EQ(nullptr, saboteur->victim);
    for (int i = 0; i < 60; ++i)
        race.world.step(16);
}

TEST(Lifetimes, CarRespawnedMidContact)
{
    headless::GroundRace race;
    ScratchDir files;
    TrackData track;
    track.loadTrack(files.write("ring.track", "wp 0 0 0\nwp 30 0 0\nwp 30 0 30\nwp 0 0 30\nwidth 5\n"));
    Car* hunted = addBoxCar(race.world, "userCar1", nullptr, CAR_START, &track, headless::HEAVY_CAR);
    addBoxCar(race.world, "aiCar1", new AICarBehavior(), CAR_START, &track, headless::HEAVY_CAR);
    // Both rigs stand on the same start: they touch the ground and each
    // other on every step while the hunted car dies, lies wrecked and
    // respawns.
    for (int i = 0; i < 30; ++i)
        race.world.step(16);
    for (int shot = 0; shot < 10; ++shot)
        hunted->message("TakeDamage_Bullet");
    ASSERT_FALSE(hunted->isAlive());
    bool respawned = false;
    for (int i = 0; i < 400; ++i)
    {
        race.world.step(16);
        respawned = respawned || hunted->isAlive();
    }
    EXPECT_TRUE(respawned);
    EXPECT_TRUE(CarController::getSingletonPtr()->isDrivable(hunted));
}

TEST(Lifetimes, RaceLeftWhileProjectilesFlyAndSmokeBurns)
{
    {
        headless::GroundRace race;
        ScratchDir files;
        TrackData track;
        track.loadTrack(files.write("ring.track", "wp 0 0 0\nwp 30 0 0\nwp 30 0 30\nwp 0 0 30\nwidth 5\n"));
        Car* shooter = addBoxCar(race.world, "userCar1", nullptr, CAR_START, &track, headless::HEAVY_CAR);
        for (int i = 0; i < 8; ++i)
            ObjectManager::fireBullet(Ogre::Vector3(0, 0.5f + i, 0), i % 2 ? DOWN : Ogre::Vector3::UNIT_Z,
                                      i % 2 ? 30.0f : 5.0f, Ogre::Quaternion::IDENTITY, shooter);
        for (int i = 0; i < 6; ++i)
            race.world.step(16);
        const int smoking = static_cast<int>(
            race.world.getSceneManager()->getMovableObjects(Ogre::ParticleSystemFactory::FACTORY_TYPE_NAME).size());
        ASSERT_GT(smoking, 0) << "no projectile exploded yet";
        ASSERT_GT(queuedProjectiles(), smoking) << "no projectile is in flight any more";
    }   // the race's exit order tears it all down here
    EXPECT_EQ(nullptr, ObjectManager::peekSingletonPtr());
    EXPECT_EQ(nullptr, BulletController::peekSingletonPtr());
}
