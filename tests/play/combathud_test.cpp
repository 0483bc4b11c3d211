// The race HUD's combat panels in a real window: the gates-and-clock line,
// the death recap while the player's car lies wrecked (gone with the
// respawn, clear of the hit-point bar and the mini-map), and the race stats
// beside the result panel with the ledgers' figures. With
// RAVELIN_PICTURES_DIR set, the run saves "combat_recap.png" and
// "combat_stats.png" for the notes.
#include "gamedriver.h"

#include "core/gamemanager.h"
#include "menus/carselectstate.h"
#include "menus/mainmenustate.h"
#include "menus/pausestate.h"
#include "race/car.h"
#include "race/raceworld.h"
#include "racescreen/combatsummary.h"
#include "racescreen/playstate.h"

#include <Ogre.h>
#include <OgreTrays.h>
#include <gtest/gtest.h>

#include <chrono>

namespace
{
    using Clock = std::chrono::steady_clock;

    struct Box { Ogre::Real left, top, right, bottom; };

    Box boxOf(const std::string& widget)
    {
        Ogre::OverlayElement* e = GameDriver::trays()->getWidget(widget)->getOverlayElement();
        const Ogre::Real left = e->_getDerivedLeft() * GameManager::getSingletonPtr()->getRenderWindow()->getWidth();
        const Ogre::Real top = e->_getDerivedTop() * GameManager::getSingletonPtr()->getRenderWindow()->getHeight();
        return Box{ left, top, left + e->getWidth(), top + e->getHeight() };
    }

    bool overlap(const Box& a, const Box& b)
    {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }

    Car* player() { return PlayState::getSingletonPtr()->getUserCar(); }
    Car* computer() { return PlayState::getSingletonPtr()->getAiCar(); }

    void shotByComputer()
    {
        computer()->markFired(true);
        player()->getLedger().noteSource(computer());
        player()->message("TakeDamage_Bullet");
    }
}

TEST(CombatHud, RecapOnAWreckStatsWhenDecided)
{
    GameDriver game;
    Clock::time_point mark;
    int strikes = 0;

    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() &&
                          GameDriver::clickWidget("Start"); });
    game.then([&] { return GameDriver::top() == CarSelectState::getSingletonPtr() && game.framesInStep() >= 10; });
    game.then([] { return GameDriver::clickWidget("Apply"); });
    game.then([&] { return game.framesInStep() >= 30; });
    // The wall's cool-down runs on the race clock, which starts at GO.
    game.then([] { return !PlayState::getSingletonPtr()->getRaceWorld()->isCountingDown(); });

    // The gates line sits under the hit-point bar, in the same tray.
    game.then([]
    {
        OgreBites::TrayManager* trays = GameDriver::trays();
        OgreBites::Widget* gates = trays->getWidget("RaceGates");
        EXPECT_NE(nullptr, gates);
        if (!gates)
            return true;
        EXPECT_EQ(OgreBites::TL_TOPLEFT, gates->getTrayLocation());
        EXPECT_EQ(0u, trays->locateWidgetInTray(trays->getWidget("User")));
        EXPECT_EQ(1u, trays->locateWidgetInTray(gates));
        EXPECT_EQ(0u, static_cast<OgreBites::Label*>(gates)->getCaption().asUTF8().rfind("Gates 0/8   Time 0:", 0));
        player()->message("Check1");
        player()->message("Check4");
        return true;
    });
    game.then([&] { return game.framesInStep() >= 2; });
    game.then([]
    {
        const std::string caption = static_cast<OgreBites::Label*>(GameDriver::trays()->getWidget("RaceGates"))
                                        ->getCaption().asUTF8();
        EXPECT_EQ(0u, caption.rfind("Gates 2/8   Time ", 0)) << caption;
        return true;
    });

    // Three wall strikes a second apart, then the computer's shots.
    game.then([&] { mark = Clock::now(); return true; });
    game.then([&]
    {
        if (Clock::now() - mark < std::chrono::milliseconds(1300))   // past the wall's cool-down
            return false;
        mark = Clock::now();
        const float mph[] = { 47.0f, 38.0f, 25.0f };
        player()->speed = mph[strikes] / Car::MPH_PER_UNIT;
        player()->message("TakeDamage_Wall");
        return ++strikes == 3;
    });
    game.then([&]
    {
        EXPECT_EQ(nullptr, GameDriver::trays()->getWidget("RecapTitle"));   // nothing while alive
        while (player()->isAlive())
            shotByComputer();
        mark = Clock::now();
        return true;
    });
    game.then([&] { return game.framesInStep() >= 3; });
    game.then([&]
    {
        OgreBites::TrayManager* trays = GameDriver::trays();
        OgreBites::Label* title = static_cast<OgreBites::Label*>(trays->getWidget("RecapTitle"));
        OgreBites::ParamsPanel* panel = static_cast<OgreBites::ParamsPanel*>(trays->getWidget("Recap"));
        EXPECT_TRUE(title && panel);
        if (!title || !panel)
            return true;
        EXPECT_EQ("Wrecked by the computer's car", title->getCaption().asUTF8());
        // 100 - 15 from the walls: the ninth shot wrecks it.
        const Ogre::StringVector expected = { "9 hits, 90 HP", "3 strikes at 47, 38, 25 mph, 15 HP" };
        EXPECT_EQ(expected, panel->getAllParamValues());
        for (const char* name : { "RecapTitle", "Recap" })
            for (const char* hud : { "User", "map", "Speed", "Bullet", "RaceGates" })
                EXPECT_FALSE(overlap(boxOf(name), boxOf(hud))) << name << " covers " << hud;
        GameDriver::savePicture("combat_recap.png");
        return true;
    });
    // It stays while the car lies wrecked and goes with the respawn.
    game.then([&]
    {
        if (player()->isAlive())
        {
            EXPECT_GT(Clock::now() - mark, std::chrono::milliseconds(3500));
            return true;
        }
        EXPECT_NE(nullptr, GameDriver::trays()->getWidget("RecapTitle"));
        return false;
    });
    game.then([&] { return game.framesInStep() >= 2; });
    game.then([]
    {
        EXPECT_EQ(nullptr, GameDriver::trays()->getWidget("RecapTitle"));
        EXPECT_EQ(nullptr, GameDriver::trays()->getWidget("Recap"));
        return true;
    });

    // The race is decided: the stats stand beside the result panel.
    game.then([]
    {
        player()->getLedger().noteSource(computer());
        computer()->markFired(true);
        player()->message("TakeDamage_Bullet");
        player()->message("Check255");
        return true;
    });
    // The panel is the race as it was decided; the computer's car drives on
    // and may pass a gate later, so it is read in the frame it appears.
    game.then([&] { return GameDriver::trays()->getWidget("RaceStats") || game.framesInStep() >= 60; });
    game.then([]
    {
        OgreBites::TrayManager* trays = GameDriver::trays();
        OgreBites::ParamsPanel* stats = static_cast<OgreBites::ParamsPanel*>(trays->getWidget("RaceStats"));
        EXPECT_NE(nullptr, stats);
        if (!stats)
            return true;
        const CombatSummary::Rows rows = CombatSummary::stats(player()->getLedger(), computer()->getLedger(), 8);
        Ogre::StringVector values;
        for (const auto& row : rows)
            values.push_back(row.second);
        EXPECT_EQ(values, stats->getAllParamValues());
        // The figures the player sees are the ledger's.
        const RaceLedger& ledger = player()->getLedger();
        EXPECT_EQ("0  /  10", stats->getParamValue("Shots fired").asUTF8());
        EXPECT_EQ("0  /  10", stats->getParamValue("Hits").asUTF8());
        EXPECT_EQ("0 HP  /  100 HP", stats->getParamValue("Damage dealt").asUTF8());
        EXPECT_EQ(CombatSummary::clockText(ledger.getFinishTime()) + "  /  -", stats->getParamValue("Race time").asUTF8());
        EXPECT_EQ("115 HP", stats->getParamValue("Damage taken").asUTF8().substr(0, 6));
        EXPECT_EQ(ledger.getWrecks().size(), 1u);
        EXPECT_FALSE(overlap(boxOf("RaceStats"), boxOf("Winning")));
        EXPECT_FALSE(overlap(boxOf("RaceStats"), boxOf("User")));
        EXPECT_FALSE(overlap(boxOf("RaceStats"), boxOf("RaceGates")));
        EXPECT_LT(boxOf("RaceStats").right, boxOf("Winning").left);
        GameDriver::savePicture("combat_stats.png");
        return true;
    });

    game.then([] { GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
    game.then([] { return GameDriver::top() == PauseState::getSingletonPtr() &&
                          GameDriver::clickWidget("Quit"); });
    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() &&
                          GameDriver::clickWidget("Quit"); });
    EXPECT_TRUE(game.run(120));
}
