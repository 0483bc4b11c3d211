// A race with a field in a real window: the place and lap under the gates
// line, a dot for every computer car on the mini-map, "Wrong way" while the
// player's car reverses down the track, the results list of the whole field
// under the result panel and "Restart race" from it and from the pause menu,
// the same setup again.
#include "gamedriver.h"
#include "scratchsettings.h"

#include "core/gamemanager.h"
#include "menus/carselectstate.h"
#include "menus/mainmenustate.h"
#include "menus/pausestate.h"
#include "race/car.h"
#include "race/raceworld.h"
#include "racescreen/playstate.h"

#include <Ogre.h>
#include <OgreTrays.h>
#include <gtest/gtest.h>

#include <regex>

namespace
{
    PlayState* race() { return PlayState::getSingletonPtr(); }
    Car* player() { return race()->getUserCar(); }

    std::string caption(const char* widget)
    {
        OgreBites::Widget* label = GameDriver::trays()->getWidget(widget);
        return label ? static_cast<OgreBites::Label*>(label)->getCaption().asUTF8() : std::string("(none)");
    }

    bool counting() { return race()->getRaceWorld() && race()->getRaceWorld()->isCountingDown(); }
}

TEST(Field, PlaceLapWrongWayResultsAndRestart)
{
    GameDriver game;
    ScratchSettings settings;   // the choice is saved

    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() &&
                          GameDriver::clickWidget("Start"); });
    game.then([&] { return GameDriver::top() == CarSelectState::getSingletonPtr() && game.framesInStep() >= 10; });
    // Three opponents and two laps, chosen in the setup tray.
    game.then([] { return GameDriver::clickSlider("OpponentsSlider", 3, 0, 5); });
    game.then([] { return GameDriver::clickSlider("LapsSlider", 2, 1, 5); });
    game.then([] { return GameDriver::clickWidget("Apply"); });
    game.then([] { return GameDriver::top() == race() && race()->getRaceWorld() != nullptr; });

    // Four cars: the place among them and the first of two laps; a dot for
    // each of the three computer cars.
    game.then([&]
    {
        EXPECT_EQ(4u, race()->getRaceWorld()->getCars().size());
        EXPECT_TRUE(std::regex_match(caption("RacePlace"), std::regex("(1st|2nd|3rd|4th) / 4   Lap 1/2")))
            << caption("RacePlace");
        EXPECT_EQ(0u, caption("RaceLapTime").rfind("Lap 0:00.00   Best -", 0)) << caption("RaceLapTime");
        EXPECT_EQ(3u, race()->getHud().getRivalDots().size());
        return true;
    });
    game.then([] { return !counting(); });
    game.then([&] { return game.framesInStep() >= 10; });
    game.then([]
    {
        for (Ogre::OverlayElement* dot : race()->getHud().getRivalDots())
            EXPECT_TRUE(dot->isVisible());
        EXPECT_FALSE(race()->getHud().getStandingsPanel().isWrongWayShown());
        GameDriver::keyDown(OIS::KC_S);
        return true;
    });
    // Backwards down the track for more than two seconds.
    game.then([&]
    {
        OgreBites::Widget* sign = GameDriver::trays()->getWidget("WrongWay");
        return (sign && sign->getTrayLocation() == OgreBites::TL_TOP) || game.framesInStep() >= 600;
    });
    game.then([]
    {
        OgreBites::Widget* sign = GameDriver::trays()->getWidget("WrongWay");
        EXPECT_TRUE(sign && sign->getTrayLocation() == OgreBites::TL_TOP) << "no \"Wrong way\" while reversing";
        EXPECT_TRUE(race()->getHud().getStandingsPanel().isWrongWayShown());
        GameDriver::keyUp(OIS::KC_S);
        GameDriver::savePicture("field_wrong_way.png");
        return true;
    });

    // Two laps: the first shows the second lap and a best lap time.
    game.then([] { player()->message("Check255"); return true; });
    game.then([&] { return game.framesInStep() >= 2; });
    game.then([]
    {
        EXPECT_TRUE(std::regex_match(caption("RacePlace"), std::regex("1st / 4   Lap 2/2"))) << caption("RacePlace");
        EXPECT_EQ(std::string::npos, caption("RaceLapTime").find("Best -")) << caption("RaceLapTime");
        player()->message("Check255");
        return true;
    });
    game.then([] { return GameDriver::trays()->getWidget("RaceResults") != nullptr; });
    game.then([]
    {
        OgreBites::ParamsPanel* results = static_cast<OgreBites::ParamsPanel*>(GameDriver::trays()->getWidget("RaceResults"));
        const Ogre::StringVector names = results->getAllParamNames();
        EXPECT_EQ(4u, names.size());
        if (!names.empty())
        {
            EXPECT_EQ("1st  You", names[0]);
        }
        for (size_t i = 1; i < names.size(); ++i)
            EXPECT_NE(std::string::npos, names[i].find("Computer")) << names[i];
        EXPECT_EQ(OgreBites::TL_CENTER, results->getTrayLocation());
        EXPECT_NE(nullptr, GameDriver::trays()->getWidget("RestartRace"));
        GameDriver::savePicture("field_results.png");
        return true;
    });

    // "Restart race" under the results: the same field from a new countdown.
    game.then([] { return GameDriver::clickWidget("RestartRace"); });
    game.then([] { return counting() && race()->getUserCar() && !race()->getUserCar()->isFinished(); });
    game.then([]
    {
        EXPECT_EQ(4u, race()->getRaceWorld()->getCars().size());
        EXPECT_EQ(2, race()->getRaceWorld()->getSetup().laps);
        EXPECT_EQ(nullptr, GameDriver::trays()->getWidget("RaceResults"));
        return true;
    });
    // And from the pause menu.
    game.then([] { GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
    game.then([] { return GameDriver::top() == PauseState::getSingletonPtr() &&
                          GameDriver::clickWidget("Restart"); });
    game.then([] { return GameDriver::top() == race() && counting(); });
    game.then([] { EXPECT_EQ(4u, race()->getRaceWorld()->getCars().size()); return true; });

    game.then([] { GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
    game.then([] { return GameDriver::top() == PauseState::getSingletonPtr() &&
                          GameDriver::clickWidget("Quit"); });
    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() &&
                          GameDriver::clickWidget("Quit"); });
    EXPECT_TRUE(game.run(180));
}
