// Race soak: ten races in one process, the real game in a real window under
// Xvfb. Each race is entered through the menus, runs 30 simulated seconds
// with the player's car driving and firing through the input handler and
// the computer's car driving and firing at it, then is paused and left for
// the main menu. Simulated time is stepped in 50 ms updates, ten per
// rendered frame, so a race takes 60 frames. Under `scripts/test.sh
// --sanitize` it runs with AddressSanitizer and leak detection.
//
// What the races leave behind at the main menu must be the same after
// every race; the resident memory after each race is printed (and recorded
// as test properties) for docs/reliability.md: a measurement, not a
// pass/fail line (under AddressSanitizer its quarantine grows it anyway).
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <vector>

#include <Ogre.h>
#include <OgreOverlayManager.h>

#include "core/gamemanager.h"
#include "gamedriver.h"
#include "menus/carselectstate.h"
#include "menus/mainmenustate.h"
#include "menus/pausestate.h"
#include "race/aicarbehavior.h"
#include "race/car.h"
#include "race/objectmanager.h"
#include "racescreen/playstate.h"
#include "residentmemory.h"

namespace
{
    // What lives in the engine at the main menu.
    struct Census
    {
        size_t nodes = 0;       // children of the scene's root node
        size_t entities = 0;
        size_t particles = 0;   // particle systems
        size_t cameras = 0;
        size_t overlays = 0;
        size_t meshes = 0;      // mesh resources
        size_t materials = 0;   // material resources

        bool operator==(const Census& o) const
        {
            return nodes == o.nodes && entities == o.entities && particles == o.particles &&
                   cameras == o.cameras && overlays == o.overlays && meshes == o.meshes &&
                   materials == o.materials;
        }
    };

    std::ostream& operator<<(std::ostream& out, const Census& c)
    {
        return out << "nodes " << c.nodes << ", entities " << c.entities << ", particle systems " << c.particles
                   << ", cameras " << c.cameras << ", overlays " << c.overlays << ", meshes " << c.meshes
                   << ", materials " << c.materials;
    }

    Census census()
    {
        Ogre::SceneManager* scene = Ogre::Root::getSingleton().getSceneManager("ST_GENERIC");
        Census c;
        c.nodes = scene->getRootSceneNode()->numChildren();
        c.entities = scene->getMovableObjects("Entity").size();
        c.particles = scene->getMovableObjects("ParticleSystem").size();
        c.cameras = scene->getCameras().size();
        for (auto it = Ogre::OverlayManager::getSingleton().getOverlayIterator(); it.hasMoreElements(); it.moveNext())
            ++c.overlays;
        for (auto it = Ogre::MeshManager::getSingleton().getResourceIterator(); it.hasMoreElements(); it.moveNext())
            ++c.meshes;
        for (auto it = Ogre::MaterialManager::getSingleton().getResourceIterator(); it.hasMoreElements(); it.moveNext())
            ++c.materials;
        return c;
    }

    PlayState* race() { return PlayState::getSingletonPtr(); }
}

TEST(RaceSoak, TenRacesInOneProcess)
{
    const int RACES = 10;
    const unsigned long RACE_MS = 30000;     // simulated time per race
    const unsigned long STEP_MS = 50;        // one update
    const int STEPS_PER_FRAME = 10;

    GameDriver game;
    std::vector<long> resident;              // after each race, at the main menu
    std::vector<Census> left;                // the same
    unsigned long simulated = 0;             // of the running race
    int userShots = 0, aiShots = 0;          // over all races

    for (int i = 0; i < RACES; ++i)
    {
        game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() &&
                              GameDriver::clickWidget("Start"); });
        game.then([] { return GameDriver::top() == CarSelectState::getSingletonPtr() &&
                              GameDriver::clickWidget("Apply"); });
        game.then([&]
        {
            if (GameDriver::top() != race())
                return false;
            simulated = 0;
            GameDriver::keyDown(OIS::KC_W);
            return true;
        });
        game.then([&]
        {
            Car* user = race()->getUserCar();
            Car* ai = race()->getAiCar();
            AICarBehavior* computer = dynamic_cast<AICarBehavior*>(ai->getBehavior());
            EXPECT_NE(nullptr, computer);
            for (int step = 0; step < STEPS_PER_FRAME && simulated < RACE_MS; ++step)
            {
                // Both guns stay loaded; the computer aims at the player.
                if (user->getAmmo() < 1)
                    user->message("AddWeapon");
                if (ai->getAmmo() < 1)
                    ai->message("AddWeapon");
                if (computer)
                    computer->onShotBy(user);

                const int userAmmo = user->getAmmo(), aiAmmo = ai->getAmmo();
                GameDriver::clickInPlace();
                race()->update(STEP_MS);
                userShots += userAmmo - user->getAmmo() > 0;
                aiShots += aiAmmo - ai->getAmmo() > 0;
                simulated += STEP_MS;
            }
            return simulated >= RACE_MS;
        });
        game.then([] { GameDriver::keyUp(OIS::KC_W); GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
        game.then([] { return GameDriver::top() == PauseState::getSingletonPtr() &&
                              GameDriver::clickWidget("Quit"); });
        // A few menu frames, then what the race left behind.
        game.then([&] { return GameDriver::top() == MainMenuState::getSingletonPtr() && game.framesInStep() >= 5; });
        game.then([&]
        {
            resident.push_back(residentKilobytes());
            left.push_back(census());
            return true;
        });
    }
    game.then([] { return GameDriver::clickWidget("Quit"); });
    ASSERT_TRUE(game.run(300));

    ASSERT_EQ(static_cast<size_t>(RACES), resident.size());
    for (int i = 1; i < RACES; ++i)
        EXPECT_EQ(left[0], left[i]) << "after race " << i + 1;
    EXPECT_GT(userShots, RACES);
    EXPECT_GT(aiShots, RACES);
    for (int i = 0; i < RACES; ++i)
    {
        std::printf("[RaceSoak] resident memory after race %d: %ld kB\n", i + 1, resident[i]);
        RecordProperty("rss_kb_race_" + std::to_string(i + 1), static_cast<int>(resident[i]));
    }
    std::printf("[RaceSoak] shots: player %d, computer %d\n", userShots, aiShots);
    std::printf("[RaceSoak] growth from race 2 to %d: %.2f %%\n", RACES,
                100.0 * (resident[RACES - 1] - resident[1]) / resident[1]);
}
