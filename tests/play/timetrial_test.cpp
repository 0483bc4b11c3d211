// Records and the ghost in a real window: a time trial (no opponent) chosen
// in the setup tray. The first finish shows "New record" and the records
// file and the ghost's file hold it; the next race shows the ghost, a
// translucent car without a physics body driving the first run, and,
// slower, sets nothing; a faster third run says "New record" again and
// replaces the ghost's file.
#include "gamedriver.h"
#include "logcapture.h"
#include "scratchsettings.h"

#include "core/gamepaths.h"
#include "menus/carselectstate.h"
#include "menus/mainmenustate.h"
#include "menus/pausestate.h"
#include "physics/physics.h"
#include "race/car.h"
#include "race/ghostrun.h"
#include "race/racerecords.h"
#include "race/raceworld.h"
#include "racescreen/ghostcar.h"
#include "racescreen/playstate.h"

#include <Ogre.h>
#include <OgreTrays.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace
{
    PlayState* race() { return PlayState::getSingletonPtr(); }
    Car* player() { return race()->getUserCar(); }
    bool counting() { return race()->getRaceWorld() && race()->getRaceWorld()->isCountingDown(); }
    unsigned long long raceMs() { return race()->getRaceWorld() ? race()->getRaceWorld()->getElapsedMs() : 0; }

    std::string newRecord()
    {
        OgreBites::Widget* label = GameDriver::trays()->getWidget(RaceHud::NEW_RECORD_LABEL);
        return label ? static_cast<OgreBites::Label*>(label)->getCaption().asUTF8() : std::string();
    }

    std::string fileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // One run: W held from GO for `ms` of race time, then the whole lap
    // counted (every gate at once), and the result panel up.
    void drive(GameDriver& game, unsigned long long ms)
    {
        game.then([] { return !counting(); });
        game.then([] { GameDriver::keyDown(OIS::KC_W); return true; });
        game.then([ms] { return raceMs() >= ms; });
        game.then([] { GameDriver::keyUp(OIS::KC_W); player()->message("Check255"); return true; });
        game.then([] { return GameDriver::trays()->getWidget("RaceResults") != nullptr; });
    }
}

TEST(TimeTrial, NewRecordAndTheGhostOfTheBestRun)
{
    GameDriver game;
    ScratchSettings settings;
    const std::string folder = GamePaths::settingsFolder();
    const std::string ghostPath = folder + RaceRecords::ghostFile("Track3", "car1");
    std::string firstGhost;
    std::unique_ptr<LogCapture> log;   // the engine's log, while the races run

    game.then([&] { log.reset(new LogCapture());
                    return GameDriver::top() == MainMenuState::getSingletonPtr() && GameDriver::clickWidget("Start"); });
    game.then([&] { return GameDriver::top() == CarSelectState::getSingletonPtr() && game.framesInStep() >= 10; });
    game.then([] { return GameDriver::clickSlider("OpponentsSlider", 0, 0, 5); });
    game.then([] { return GameDriver::clickWidget("Apply"); });
    game.then([] { return GameDriver::top() == race() && race()->getRaceWorld() != nullptr; });
    game.then([]
    {
        EXPECT_EQ(1u, race()->getRaceWorld()->getCars().size());
        EXPECT_FALSE(race()->getPlayerRun().getGhost().exists()) << "a ghost before any run";
        return true;
    });

    // The first run: a record of both, kept in the file, and the ghost written.
    drive(game, 2000);
    game.then([&]
    {
        const std::string said = newRecord();
        EXPECT_EQ(0u, said.rfind("New record: race time ", 0)) << said;
        EXPECT_NE(std::string::npos, said.find(" and best lap ")) << said;
        EXPECT_EQ(1, log->containing("[PlayerRun] " + said + " (Track3, car1, 1 lap)")) << log->all();
        EXPECT_EQ(1, log->containing("[PlayerRun] the run is the ghost of car1 on Track3")) << log->all();
        RaceRecords kept;
        kept.load(folder);
        const RaceRecords::Record* record = kept.find("Track3", "car1", 1);
        EXPECT_TRUE(record && record->raceTime >= 2.0 && record->raceTime < 2.5);
        EXPECT_NE(nullptr, kept.ghost("Track3", "car1"));
        GhostRun written;
        EXPECT_TRUE(written.load(ghostPath, "Track3", "car1"));
        EXPECT_GE(written.poses.size(), 40u);
        firstGhost = fileBytes(ghostPath);
        GameDriver::savePicture("timetrial_new_record.png");
        return true;
    });

    // The second: the ghost drives the first run, seen through, untouchable.
    game.then([] { return GameDriver::clickWidget("RestartRace"); });
    game.then([] { return counting(); });
    game.then([]
    {
        const GhostCar& ghost = race()->getPlayerRun().getGhost();
        EXPECT_TRUE(ghost.exists());
        if (!ghost.exists())
            return true;
        EXPECT_TRUE(ghost.isVisible());
        EXPECT_FALSE(ghost.getEntities().empty());
        for (const Ogre::Entity* entity : ghost.getEntities())
        {
            EXPECT_FALSE(entity->getCastShadows());
            EXPECT_EQ(nullptr, race()->getPhysics()->findBody(entity->getParentSceneNode())) << "a ghost with a body";
            for (size_t i = 0; i < entity->getNumSubEntities(); ++i)
            {
                const Ogre::MaterialPtr& material = entity->getSubEntity(i)->getMaterial();
                EXPECT_TRUE(material->isTransparent()) << material->getName();
                EXPECT_FLOAT_EQ(GhostCar::ALPHA, material->getTechnique(0)->getPass(0)->getDiffuse().a);
            }
        }
        EXPECT_EQ(1u, race()->getRaceWorld()->getCars().size());
        return true;
    });
    game.then([] { return !counting() && raceMs() >= 1000; });
    game.then([]
    {
        // Where the first run was at this moment, ahead of the standing car.
        const GhostCar& ghost = race()->getPlayerRun().getGhost();
        const GhostRun::Pose then = ghost.getRun().poseAt(raceMs() / 1000.0);
        EXPECT_LT((ghost.getChassisNode()->_getDerivedPosition() - then.position).length(), 0.5f);
        EXPECT_GT((then.position - ghost.getRun().poses.front().position).length(), 1.0f);
        EXPECT_TRUE(ghost.isVisible());
        // Its pale dot on the mini-map, where the map puts the ghost, under the player's.
        const Ogre::OverlayElement* ghostDot = race()->getHud().getGhostDot();
        const Ogre::OverlayElement* dot = race()->getHud().getDot();
        EXPECT_TRUE(ghostDot->isVisible());
        const Ogre::Vector3 at = ghost.getChassisNode()->_getDerivedPosition();
        const Ogre::Vector2 spot = RaceHud::dotPosition(
            1, static_cast<unsigned>(Ogre::OverlayManager::getSingleton().getViewportWidth()), at.x, at.z);
        EXPECT_NEAR(spot.x + dot->getWidth() / 2, ghostDot->getLeft() + ghostDot->getWidth() / 2, 3.0f);
        EXPECT_NEAR(spot.y + dot->getHeight() / 2, ghostDot->getTop() + ghostDot->getHeight() / 2, 3.0f);
        GameDriver::savePicture("timetrial_ghost.png");
        return true;
    });
    game.then([] { return raceMs() >= 2600; });
    game.then([]
    {
        EXPECT_FALSE(race()->getPlayerRun().getGhost().isVisible()) << "the ghost stays after its finish";
        EXPECT_FALSE(race()->getHud().getGhostDot()->isVisible()) << "the ghost's dot stays after its finish";
        return true;
    });
    drive(game, 4000);
    game.then([&]
    {
        EXPECT_EQ("", newRecord());
        EXPECT_EQ(firstGhost, fileBytes(ghostPath)) << "a slower run replaced the ghost";
        EXPECT_EQ(1, log->count("[PlayerRun] New record")) << log->all();
        return true;
    });

    // The third, faster: a record again and a new ghost.
    game.then([] { return GameDriver::clickWidget("RestartRace"); });
    game.then([] { return counting(); });
    drive(game, 1000);
    game.then([&]
    {
        EXPECT_EQ(0u, newRecord().rfind("New record: race time ", 0)) << newRecord();
        EXPECT_NE(firstGhost, fileBytes(ghostPath));
        GhostRun written;
        EXPECT_TRUE(written.load(ghostPath, "Track3", "car1"));
        EXPECT_LT(written.raceTime, 1.5f);
        EXPECT_EQ(2, log->count("[PlayerRun] the run is the ghost")) << log->all();
        EXPECT_EQ(0, log->count("[GhostRun] ")) << log->all();
        log.reset();
        return true;
    });

    game.then([] { GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
    game.then([] { return GameDriver::top() == PauseState::getSingletonPtr() &&
                          GameDriver::clickWidget("Quit"); });
    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() &&
                          GameDriver::clickWidget("Quit"); });
    EXPECT_TRUE(game.run(180));
}
