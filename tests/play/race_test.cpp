// The race and the menus around it, played in-process on the real engine in
// a real window: main menu -> car selection -> race -> pause -> main menu and
// a second race, with input injected through the game manager's handlers.
#include "gamedirectory.h"
#include "gamedriver.h"
#include "logcapture.h"
#include "scratchsettings.h"

#include "console/ogreconsole.h"
#include "core/gamemanager.h"
#include "core/gamepaths.h"
#include "core/names.h"
#include "menus/carselectstate.h"
#include "menus/mainmenustate.h"
#include "menus/pausestate.h"
#include "physics/dynamicsworld.h"
#include "physics/physics.h"
#include "race/bulletcontroller.h"
#include "race/car.h"
#include "race/carcontroller.h"
#include "race/circuitcatalog.h"
#include "race/objectmanager.h"
#include "race/racerecords.h"
#include "race/raceworld.h"
#include "racescreen/playstate.h"

#include <Ogre.h>
#include <OgreOverlay.h>
#include <OgreOverlayManager.h>
#include <OgreOverlayContainer.h>
#include <OgreTextAreaOverlayElement.h>
#include <OgreTrays.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
    using Clock = std::chrono::steady_clock;

    PlayState*      race()      { return PlayState::getSingletonPtr(); }
    CarSelectState* carSelect() { return CarSelectState::getSingletonPtr(); }

    OgreBites::TrayLocation trayOf(const char* name)
    {
        OgreBites::Widget* widget = GameDriver::trays()->getWidget(name);
        return widget ? widget->getTrayLocation() : OgreBites::TL_NONE;
    }

    std::string caption(const char* name)
    {
        auto* label = dynamic_cast<OgreBites::Label*>(GameDriver::trays()->getWidget(name));
        return label ? label->getCaption().asUTF8() : "<none>";
    }

    // Main menu "Start Game", then wait for car selection.
    void startGame(GameDriver& game)
    {
        game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() &&
                              GameDriver::clickWidget("Start"); });
        game.then([] { return GameDriver::top() == carSelect(); });
    }

    // Pause, then "Quit to Main Menu".
    void quitRace(GameDriver& game)
    {
        game.then([] { GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
        game.then([] { return GameDriver::top() == PauseState::getSingletonPtr() &&
                              GameDriver::clickWidget("Quit"); });
        game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr(); });
    }

    void quitGame(GameDriver& game)
    {
        game.then([] { return GameDriver::clickWidget("Quit"); });
    }

    struct RaceCensus
    {
        size_t objects = 0;   // registered world objects
        size_t bodies = 0;    // bodies in the physics world
        size_t nodes = 0;     // children of the scene's root node
    };

    RaceCensus census()
    {
        RaceCensus c;
        c.objects = ObjectManager::getSingletonPtr()->getObjects().size();
        c.bodies = race()->getPhysics()->getBodyCount();
        c.nodes = Ogre::Root::getSingleton().getSceneManager("ST_GENERIC")->getRootSceneNode()->numChildren();
        return c;
    }
}

TEST(Race, MenusRaceAndPauseTwice)
{
    GameDriver game;
    RaceCensus first, second;
    Ogre::Vector3 startPosition;
    Clock::time_point driveStart;

    startGame(game);

    // Car selection: the first car on show, the carousel of the first entry.
    game.then([&]
    {
        const auto& pictures = carSelect()->getPictures();
        EXPECT_EQ(pictures.size(), 3u);
        const struct { float left, top, width, height; } expected[3] =
        {
            { -332, -119, 128, 96 }, { -315, -1, 76.1f, 57.1f }, { -266, 96, 56.2f, 42.1f },
        };
        for (size_t i = 0; i < pictures.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(pictures[i]->getLeft(), expected[i].left);
            EXPECT_FLOAT_EQ(pictures[i]->getTop(), expected[i].top);
            EXPECT_NEAR(pictures[i]->getWidth(), expected[i].width, 0.05);
            EXPECT_NEAR(pictures[i]->getHeight(), expected[i].height, 0.05);
        }
        EXPECT_EQ(carSelect()->getSelectedCar()->getName(), "car1");
        EXPECT_TRUE(carSelect()->getCarNode(0)->getAttachedObjectIterator().hasMoreElements() ||
                    carSelect()->getCarNode(0)->numChildren() > 0);   // the car was loaded
        return true;
    });

    // Wheel forward on the first car keeps it; back once selects the second.
    game.then([]
    {
        GameDriver::moveMouse(640, 360, 120);
        EXPECT_EQ(carSelect()->getCarMenu()->getSelectionIndex(), 0);
        GameDriver::moveMouse(640, 360, -120);
        EXPECT_EQ(carSelect()->getCarMenu()->getSelectionIndex(), 1);
        return true;
    });
    // Wait for the carousel to settle, then click the third picture.
    game.then([] { return carSelect()->getCarouselPlace() == 1.0f; });
    game.then([]
    {
        Ogre::OverlayElement* third = carSelect()->getPictures()[2];
        EXPECT_TRUE(third->isVisible());
        const int x = static_cast<int>(third->_getDerivedLeft() * 1280 + third->getWidth() / 2);
        const int y = static_cast<int>(third->_getDerivedTop() * 720 + third->getHeight() / 2);
        GameDriver::click(x, y);
        EXPECT_EQ(carSelect()->getCarMenu()->getSelectionIndex(), 2);
        return true;
    });
    // Shown from the next update on; the others are hidden.
    game.then([]
    {
        if (carSelect()->getSelectedCar()->getName() != "car3")
            return false;
        return true;
    });
    game.then([]
    {
        EXPECT_FALSE(carSelect()->getCarNode(0)->getAttachedObjectIterator().hasMoreElements() &&
                     carSelect()->getCarNode(0)->getAttachedObjectIterator().getNext()->isVisible());
        return GameDriver::clickWidget("Apply");
    });

    // The race: the stack, the chosen car, both cars registered, the chase camera.
    game.then([&]
    {
        EXPECT_EQ(GameDriver::stackSize(), 1u);
        EXPECT_EQ(GameDriver::top(), race());
        EXPECT_EQ(race()->getCarName(), "car3");
        Car* user = race()->getUserCar();
        Car* ai = race()->getAiCar();
        ObjectManager* registry = ObjectManager::getSingletonPtr();
        EXPECT_EQ(registry->find(user->getChassisNode()), user);
        EXPECT_EQ(registry->find(ai->getChassisNode()), ai);
        EXPECT_EQ(registry->find(user->getWheelNode(0)), user);
        EXPECT_TRUE(CarController::getSingletonPtr()->isDrivable(user));
        EXPECT_TRUE(CarController::getSingletonPtr()->isDrivable(ai));
        EXPECT_FALSE(race()->isFreeCamera());
        EXPECT_EQ(race()->getCamera()->getParentSceneNode()->getParentSceneNode(), race()->getChaseCameraNode());
        first = census();
        return true;
    });

    // HUD captions and the mini-map dot where the chassis stands.
    game.then([]
    {
        EXPECT_EQ(caption("Speed").rfind("Car Speed: ", 0), 0u) << caption("Speed");
        EXPECT_NE(caption("Speed").find(" mph"), std::string::npos);
        EXPECT_EQ(caption("Bullet"), "You have 0 bullets");
        EXPECT_EQ(trayOf("map"), OgreBites::TL_TOPRIGHT);
        EXPECT_EQ(trayOf("User"), OgreBites::TL_TOPLEFT);
        EXPECT_EQ(trayOf("Winning"), OgreBites::TL_NONE);
        const Ogre::Vector3 p = race()->getUserCar()->getChassisNode()->getPosition();
        const Ogre::Vector2 expected = PlayState::dotPosition(1, 1280, p.x, p.z);
        EXPECT_NEAR(race()->getDot()->getLeft(), expected.x, 0.01);
        EXPECT_NEAR(race()->getDot()->getTop(), expected.y, 0.01);
        return true;
    });

    // 3, 2, 1 in the middle of the screen, then GO; the car stands held
    // until GO, the recording starts there.
    game.then([] { return race()->getCountdownDisplay().getText() == "3"; });
    game.then([] { EXPECT_TRUE(race()->getRecordingPath().empty()); return true; });
    game.then([] { return race()->getCountdownDisplay().getText() == "GO"; });
    game.then([]
    {
        EXPECT_FALSE(race()->getRaceWorld()->isCountingDown());
        EXPECT_FALSE(race()->getRecordingPath().empty());
        return true;
    });
    // Let the car settle on its wheels, then hold W for two seconds.
    game.then([&] { return game.framesInStep() >= 30; });
    game.then([&]
    {
        startPosition = race()->getUserCar()->getChassisNode()->_getDerivedPosition();
        driveStart = Clock::now();
        GameDriver::keyDown(OIS::KC_W);
        return true;
    });
    game.then([&] { return Clock::now() - driveStart >= std::chrono::seconds(2); });
    game.then([&]
    {
        GameDriver::keyUp(OIS::KC_W);
        // The drive torque acts once per frame, so how far the car gets in
        // two seconds depends on the frame rate of the software renderer:
        // ask only that it went forwards.
        Ogre::SceneNode* chassis = race()->getUserCar()->getChassisNode();
        const Ogre::Vector3 forward = chassis->_getDerivedOrientation() * Ogre::Vector3::UNIT_Z;
        const Ogre::Vector3 moved = chassis->_getDerivedPosition() - startPosition;
        EXPECT_GT(moved.dotProduct(forward), 0.1f) << moved;
        EXPECT_GT(race()->getUserCar()->speed, 0.05f);
        return true;
    });

    // One click with ammunition: one projectile, one bullet spent.
    game.then([]
    {
        Car* user = race()->getUserCar();
        user->message("AddWeapon");
        const int ammo = user->getAmmo();
        const size_t flying = BulletController::getSingletonPtr()->size();
        GameDriver::clickInPlace();   // a motion would turn the chase camera
        EXPECT_EQ(user->getAmmo(), ammo - 1);
        EXPECT_EQ(BulletController::getSingletonPtr()->size(), flying + 1);
        return true;
    });
    game.then([] { return caption("Bullet") == "You have 29 bullets"; });

    // The race's console commands each add a loose body; a body the race did
    // not make ends the recording (a replay could not make it again).
    game.then([]
    {
        OgreConsole* console = OgreConsole::getSingletonPtr();
        const size_t bodies = race()->getPhysics()->getBodyCount();
        EXPECT_FALSE(race()->getRecordingPath().empty());
        for (const char* command : { "b", "c", "d" })
            EXPECT_TRUE(console->execute(command)) << command;
        EXPECT_EQ(race()->getPhysics()->getBodyCount(), bodies + 3);
        EXPECT_TRUE(race()->getRecordingPath().empty());
        return true;
    });

    // The computer finishes: fireworks and the loss, shown once.
    game.then([] { race()->getAiCar()->message("Check255"); return true; });
    game.then([]
    {
        if (!race()->isRaceOver())
            return false;
        auto* panel = static_cast<OgreBites::ParamsPanel*>(GameDriver::trays()->getWidget("Winning"));
        EXPECT_EQ(panel->getTrayLocation(), OgreBites::TL_CENTER);
        EXPECT_EQ(panel->getAllParamValues()[0], "You lose. Press ESC to replay");
        EXPECT_TRUE(Ogre::Root::getSingleton().getSceneManager("ST_GENERIC")->getParticleSystem("fire")->isVisible());
        return true;
    });

    // Pause: the HUD goes, the pause menu comes; resume brings the HUD back
    // without the result panel.
    game.then([] { GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
    game.then([]
    {
        EXPECT_EQ(GameDriver::stackSize(), 2u);
        EXPECT_EQ(GameDriver::top(), PauseState::getSingletonPtr());
        EXPECT_EQ(trayOf("map"), OgreBites::TL_NONE);
        EXPECT_EQ(trayOf("Winning"), OgreBites::TL_NONE);
        EXPECT_FALSE(race()->getDot()->isVisible());
        EXPECT_TRUE(GameDriver::trays()->isBackdropVisible());
        return GameDriver::clickWidget("Resume");
    });
    game.then([]
    {
        EXPECT_EQ(GameDriver::top(), race());
        EXPECT_EQ(GameDriver::trays()->getWidget("Resume"), nullptr);
        EXPECT_EQ(trayOf("map"), OgreBites::TL_TOPRIGHT);
        EXPECT_EQ(trayOf("User"), OgreBites::TL_TOPLEFT);
        EXPECT_EQ(trayOf("Speed"), OgreBites::TL_BOTTOMRIGHT);
        EXPECT_EQ(trayOf("Bullet"), OgreBites::TL_BOTTOMRIGHT);
        EXPECT_EQ(trayOf("Winning"), OgreBites::TL_NONE);
        EXPECT_TRUE(race()->getDot()->isVisible());
        EXPECT_FALSE(GameDriver::trays()->isBackdropVisible());
        return true;
    });
    // Pausing again creates the pause widgets anew.
    game.then([] { GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
    game.then([]
    {
        EXPECT_NE(GameDriver::trays()->getWidget("Resume"), nullptr);
        GameDriver::keyUp(OIS::KC_SPACE);
        return true;
    });
    game.then([] { return GameDriver::top() == race(); });

    quitRace(game);
    game.then([]
    {
        EXPECT_EQ(GameDriver::stackSize(), 1u);
        EXPECT_EQ(ObjectManager::peekSingletonPtr(), nullptr);
        EXPECT_EQ(CarController::peekSingletonPtr(), nullptr);
        EXPECT_EQ(BulletController::peekSingletonPtr(), nullptr);
        // The commands leave with the race.
        EXPECT_FALSE(OgreConsole::getSingletonPtr()->execute("b"));
        return true;
    });

    // A second visit to car selection and a second race, from scratch.
    startGame(game);
    game.then([] { return GameDriver::clickWidget("Apply"); });
    game.then([&]
    {
        EXPECT_EQ(GameDriver::top(), race());
        EXPECT_EQ(race()->getCarName(), "car1");
        EXPECT_FALSE(race()->isRaceOver());
        EXPECT_EQ(race()->getUserCar()->getAmmo(), 0);
        second = census();
        EXPECT_EQ(second.objects, first.objects);
        EXPECT_EQ(second.bodies, first.bodies);
        EXPECT_EQ(second.nodes, first.nodes);
        return true;
    });
    quitRace(game);
    quitGame(game);

    EXPECT_TRUE(game.run());
    EXPECT_GT(first.objects, 2u);   // the cars, the pickups and the gates
}

// Both cars past every gate by the time the frame checks: the player wins.
TEST(Race, BothFinishedShowsTheWin)
{
    GameDriver game;
    startGame(game);
    game.then([] { return GameDriver::clickWidget("Apply"); });
    game.then([]
    {
        race()->getAiCar()->message("Check255");
        race()->getUserCar()->message("Check255");
        return true;
    });
    game.then([]
    {
        auto* panel = static_cast<OgreBites::ParamsPanel*>(GameDriver::trays()->getWidget("Winning"));
        EXPECT_EQ(panel->getTrayLocation(), OgreBites::TL_CENTER);
        const Ogre::StringVector values = panel->getAllParamValues();
        const std::vector<std::string> lines = PlayState::resultLines(true);
        EXPECT_EQ(values, Ogre::StringVector(lines.begin(), lines.end()));
        EXPECT_EQ(values[0], "Congrats! You WIN! Press ESC to replay");
        EXPECT_EQ(values[1], "Brought to you by Team Ravelin");
        EXPECT_EQ(values.size(), 7u);
        // Every line fits inside the panel's borders; the nameless rows draw
        // no column of colons.
        auto* box = static_cast<Ogre::OverlayContainer*>(panel->getOverlayElement());
        auto* text = static_cast<Ogre::TextAreaOverlayElement*>(box->getChild("Winning/ParamsPanelValues"));
        for (const std::string& line : values)
            EXPECT_LE(OgreBites::Widget::getCaptionWidth(line, text), box->getWidth() - 24) << line;
        EXPECT_GE(box->getWidth(), 300);
        EXPECT_FALSE(box->getChild("Winning/ParamsPanelNames")->isVisible());
        return true;
    });
    quitRace(game);
    quitGame(game);
    EXPECT_TRUE(game.run());
}

// The plain stage, which no menu selects, builds and runs a race.
TEST(Race, StageZeroRaces)
{
    GameDriver game;
    startGame(game);
    game.then([] { race()->stage = 0; return GameDriver::clickWidget("Apply"); });
    game.then([&]
    {
        EXPECT_EQ(GameDriver::top(), race());
        EXPECT_NE(race()->getUserCar()->getChassisNode(), nullptr);
        EXPECT_TRUE(CarController::getSingletonPtr()->isDrivable(race()->getAiCar()));
        EXPECT_NE(GameDriver::trays()->getWidget("map"), nullptr);
        EXPECT_GT(race()->getPhysics()->getBodyCount(), 10u);   // the arena's bodies and the two rigs
        return game.framesInStep() >= 20;
    });
    game.then([]
    {
        const Ogre::Vector3 p = race()->getUserCar()->getChassisNode()->getPosition();
        EXPECT_NEAR(race()->getDot()->getLeft(), 1280 - 90 + p.x * 0.85f, 0.01);
        EXPECT_NEAR(race()->getDot()->getTop(), p.z * 0.83f + 80, 0.01);
        race()->stage = 1;
        return true;
    });
    game.then([] { return !race()->getRaceWorld()->isCountingDown(); });
    game.then([]
    {
        // A frame that stalled for ten seconds is played as a quarter of a
        // second: fifteen substeps, not six hundred.
        static int substeps;
        substeps = 0;
        btDiscreteDynamicsWorld* world = race()->getPhysics()->getDynamicsWorld()->getBulletWorld();
        world->setInternalTickCallback([](btDynamicsWorld*, btScalar) { ++substeps; });
        race()->update(10000);
        world->setInternalTickCallback(nullptr);
        EXPECT_EQ(substeps, 15);
        return true;
    });
    quitRace(game);
    quitGame(game);
    EXPECT_TRUE(game.run());
}

// The setup tray: it opens on the game's own race and covers none of car
// selection's widgets; 3 opponents chosen with the mouse and 2 laps with the
// pad show the player's best of two laps and make a race of four cars and
// two laps, which the settings file keeps and the tray shows again on the
// next visit.
TEST(Race, SetupTrayChoosesTheRaceAndRemembersIt)
{
    GameDriver game;
    ScratchSettings settings;
    RaceRecords earlier;   // the player's best of two laps in the first car
    earlier.load(GamePaths::settingsFolder());
    earlier.offer("Track3", "car1", 2, 62.35, 31.1);
    struct Box { std::string name; Ogre::Real left, top, right, bottom; };
    auto boxOf = [](const std::string& name, Ogre::OverlayElement* e) {
        const Ogre::Real left = e->_getDerivedLeft() * 1280, top = e->_getDerivedTop() * 720;
        return Box{ name, left, top, left + e->getWidth(), top + e->getHeight() };
    };
    auto middleOf = [](OgreBites::Widget* w) {
        Ogre::OverlayElement* e = w->getOverlayElement();
        return Ogre::Vector2(e->_getDerivedLeft() * 1280 + e->getWidth() / 2, e->_getDerivedTop() * 720 + e->getHeight() / 2);
    };
    auto shows = [](int opponents, int laps) {
        EXPECT_EQ(carSelect()->getSetup().opponents, opponents);
        EXPECT_EQ(carSelect()->getSetup().laps, laps);
        auto* menu = dynamic_cast<OgreBites::SelectMenu*>(GameDriver::trays()->getWidget("DifficultyMenu"));
        EXPECT_EQ(menu->getSelectedItem(), "Normal");
        auto* slider = dynamic_cast<OgreBites::Slider*>(GameDriver::trays()->getWidget("OpponentsSlider"));
        EXPECT_EQ(slider->getValue(), opponents);
        slider = dynamic_cast<OgreBites::Slider*>(GameDriver::trays()->getWidget("LapsSlider"));
        EXPECT_EQ(slider->getValue(), laps);
    };

    startGame(game);
    game.then([&]
    {
        if (game.framesInStep() < 10)   // the carousel in its place
            return false;
        EXPECT_EQ(carSelect()->getSetup(), RaceSetup());
        EXPECT_EQ(caption("BestTime"), "Best time -");
        shows(1, 1);
        std::vector<Box> boxes;
        for (int tray = OgreBites::TL_TOPLEFT; tray < OgreBites::TL_NONE; ++tray)
            for (OgreBites::Widget* w : GameDriver::trays()->getWidgets(static_cast<OgreBites::TrayLocation>(tray)))
                boxes.push_back(boxOf(w->getName(), w->getOverlayElement()));
        for (Ogre::OverlayElement* picture : carSelect()->getPictures())
        {
            // The frame round a picture is the larger.
            const auto& children = static_cast<Ogre::OverlayContainer*>(picture)->getChildren();
            boxes.push_back(boxOf(picture->getName(), children.empty() ? picture : children.begin()->second));
        }
        // The chosen circuit's picture, inside the window.
        EXPECT_EQ(carSelect()->getPreviewedCircuit(), "Track3");
        if (!carSelect()->getCircuitPreview())
        {
            ADD_FAILURE() << "no circuit preview";
            return true;
        }
        boxes.push_back(boxOf("CircuitPreview", carSelect()->getCircuitPreview()));
        EXPECT_GE(boxes.back().left, 0);
        EXPECT_LE(boxes.back().bottom, 720);
        EXPECT_GT(boxes.back().bottom - boxes.back().top, 50);
        EXPECT_EQ(boxes.size(), 16u);
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
            {
                const Box& a = boxes[i];
                const Box& b = boxes[j];
                EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top)
                    << a.name << " and " << b.name << " overlap";
            }
        return true;
    });
    // The circuit menu lists the catalogue by display name; choosing one
    // shows its picture. Track3 is chosen again for the rest.
    game.then([]
    {
        auto* menu = dynamic_cast<OgreBites::SelectMenu*>(GameDriver::trays()->getWidget("CircuitMenu"));
        const std::vector<CircuitDescription>& circuits = CircuitCatalog::game().getCircuits();
        EXPECT_EQ(menu->getNumItems(), circuits.size());
        for (size_t i = circuits.size(); i-- > 0;)
        {
            SCOPED_TRACE(circuits[i].name);
            EXPECT_EQ(menu->getItems()[i], circuits[i].displayName);
            menu->selectItem(i);
            EXPECT_EQ(carSelect()->getSetup().circuit, circuits[i].name);
            EXPECT_EQ(carSelect()->getPreviewedCircuit(), circuits[i].name);
            EXPECT_TRUE(carSelect()->getCircuitPreview()->isVisible());
        }
        return true;
    });
    // The mouse: a click on the opponents' track where 3 lies.
    game.then([] { return GameDriver::clickSlider("OpponentsSlider", 3, 0, 5); });
    // The pad: right on the laps' slider once.
    game.then([&]
    {
        const Ogre::Vector2 laps = middleOf(GameDriver::trays()->getWidget("LapsSlider"));
        GameDriver::moveMouse(static_cast<int>(laps.x), static_cast<int>(laps.y));
        carSelect()->padDirection(OIS::Pov::East);
        shows(3, 2);
        EXPECT_EQ(caption("BestTime"), "Best time 1:02.35, lap 0:31.10");
        return true;
    });
    game.then([] { GameDriver::savePicture("carselect_setup.png"); return GameDriver::clickWidget("Apply"); });
    game.then([&settings]
    {
        if (GameDriver::top() != race() || !race()->getRaceWorld())
            return false;
        EXPECT_EQ(race()->getRaceWorld()->getCars().size(), 4u);
        EXPECT_EQ(race()->getRaceWorld()->getSetup().laps, 2);
        std::ifstream in(settings.file());
        const nlohmann::json saved = nlohmann::json::parse(in, nullptr, false);
        EXPECT_EQ(saved["race"], nlohmann::json({ {"circuit", "Track3"}, {"opponents", 3}, {"laps", 2},
                                                  {"difficulty", "normal"} })) << saved.dump();
        return true;
    });
    quitRace(game);
    game.then([] { return GameDriver::clickWidget("Start"); });
    game.then([] { return GameDriver::top() == carSelect(); });
    game.then([&] { shows(3, 2); return true; });
    game.then([] { return GameDriver::clickWidget("Back"); });
    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr(); });
    quitGame(game);
    EXPECT_TRUE(game.run());
}

// A circuit with media of its own races from its own resource group: the
// group is there from the race's start, every part of the circuit's mesh
// and its sky draw with that group's materials (none missing), and the
// group goes with the race: on a restart it is made again, after the race
// it is gone, and the next race on another circuit makes only its own.
TEST(Race, ACircuitsOwnMediaComeAndGoWithItsRace)
{
    GameDriver game;
    ScratchSettings settings;
    std::unique_ptr<LogCapture> log;   // the engine's log, while the races run
    auto hasGroup = [](const std::string& group) {   // the engine is made when the game runs
        return Ogre::ResourceGroupManager::getSingleton().resourceGroupExists(group);
    };
    auto choose = [](const std::string& name) {
        auto* menu = dynamic_cast<OgreBites::SelectMenu*>(GameDriver::trays()->getWidget("CircuitMenu"));
        const CircuitDescription* circuit = CircuitCatalog::game().find(name);
        if (!menu || !circuit)
            return false;
        menu->selectItem(circuit->displayName);
        return carSelect()->getSetup().circuit == name && GameDriver::clickWidget("Apply");
    };
    auto racesFromItsGroup = [&hasGroup](const std::string& name) {
        const std::string group = "Circuit/" + name;
        EXPECT_EQ(race()->getRaceWorld()->getCircuitGroup(), group);
        EXPECT_TRUE(hasGroup(group));
        Ogre::SceneManager* scene = Ogre::Root::getSingleton().getSceneManager("ST_GENERIC");
        auto* track = dynamic_cast<Ogre::Entity*>(scene->getSceneNode(Names::TRACK_NODE)->getAttachedObject(0));
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->getMesh()->getGroup(), group);
        for (Ogre::SubEntity* part : track->getSubEntities())
        {
            EXPECT_EQ(part->getMaterial()->getName(), part->getSubMesh()->getMaterialName());
            EXPECT_EQ(part->getMaterial()->getGroup(), group) << part->getMaterial()->getName();
        }
        const std::string& sky = race()->getRaceWorld()->getCircuit()->skyMaterial;
        EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists(sky, group)) << sky;
    };

    game.then([&] { log.reset(new LogCapture());
                    return GameDriver::top() == MainMenuState::getSingletonPtr() && GameDriver::clickWidget("Start"); });
    game.then([&] { return GameDriver::top() == carSelect() && game.framesInStep() >= 10; });
    game.then([&] { return choose("Docklands"); });
    game.then([] { return GameDriver::top() == race() && race()->getRaceWorld() != nullptr; });
    game.then([&]
    {
        if (game.framesInStep() < 10)   // drawn, so every material and texture has loaded
            return false;
        racesFromItsGroup("Docklands");
        EXPECT_EQ(1, log->containing("[RaceWorld] loaded the resource group Circuit/Docklands from ")) << log->all();
        race()->restartRace();
        return true;
    });
    game.then([] { return GameDriver::top() == race() && race()->getRaceWorld() != nullptr; });
    game.then([&]
    {
        if (game.framesInStep() < 10)
            return false;
        racesFromItsGroup("Docklands");
        EXPECT_EQ(1, log->containing("[RaceWorld] destroyed the resource group Circuit/Docklands")) << log->all();
        return true;
    });
    quitRace(game);
    game.then([&]
    {
        EXPECT_FALSE(hasGroup("Circuit/Docklands"));
        EXPECT_EQ(2, log->containing("[RaceWorld] destroyed the resource group Circuit/Docklands")) << log->all();
        return GameDriver::clickWidget("Start");
    });
    game.then([&] { return GameDriver::top() == carSelect() && game.framesInStep() >= 10; });
    game.then([&] { return choose("Canyon"); });
    game.then([] { return GameDriver::top() == race() && race()->getRaceWorld() != nullptr; });
    game.then([&]
    {
        if (game.framesInStep() < 10)
            return false;
        racesFromItsGroup("Canyon");
        EXPECT_FALSE(hasGroup("Circuit/Docklands"));
        return true;
    });
    quitRace(game);
    game.then([&]
    {
        EXPECT_FALSE(hasGroup("Circuit/Canyon"));
        // Nothing the circuits' meshes, materials or textures name was missing.
        EXPECT_EQ(0, log->containing("Can't assign material")) << log->all();
        EXPECT_EQ(0, log->containing("Cannot locate resource")) << log->all();
        EXPECT_EQ(0, log->containing("Could not find material")) << log->all();
        log.reset();
        return true;
    });
    quitGame(game);
    EXPECT_TRUE(game.run());
}

// Track files that cannot make a race (here a gate file with no gates):
// "Apply Changes" comes back to car selection with the reason shown, nothing
// of the race is left, and the game goes on.
TEST(Race, TrackThatCannotRaceReturnsToCarSelection)
{
    auto game = std::make_unique<GameDriver>();
    GameDirectory directory;   // entered after the driver's own game directory
    std::filesystem::remove("Track3.chklocation");
    std::ofstream("Track3.chklocation").close();
    startGame(*game);
    game->then([] { return GameDriver::clickWidget("Apply"); });
    game->then([]
    {
        EXPECT_EQ(GameDriver::top(), carSelect());
        EXPECT_EQ(GameDriver::stackSize(), 1u);
        EXPECT_TRUE(GameDriver::trays()->isDialogVisible());
        EXPECT_EQ(race()->takeRefusal(), "");   // taken by car selection
        EXPECT_EQ(ObjectManager::peekSingletonPtr(), nullptr);
        GameDriver::trays()->closeDialog();
        return true;
    });
    game->then([] { return GameDriver::clickWidget("Back"); });
    game->then([] { return GameDriver::top() == MainMenuState::getSingletonPtr(); });
    quitGame(*game);
    EXPECT_TRUE(game->run());
    game.reset();   // the game goes before its directory
}

// The mini-map, the result lines and the car files, as pure rules.
TEST(RaceRules, DotPositionsAndCarFiles)
{
    const struct { unsigned char stage; unsigned width; float x, z, left, top; } dots[] =
    {
        { 1, 1280, 0, 0, 1159, 179 },
        { 1, 1280, 937.07f, 965.64f, 1459, 479 },
        { 0, 1280, 0, 0, 1190, 80 },
        { 0, 800, 10, -10, 718.5f, 71.7f },
    };
    for (const auto& row : dots)
    {
        const Ogre::Vector2 p = PlayState::dotPosition(row.stage, row.width, row.x, row.z);
        EXPECT_NEAR(p.x, row.left, 0.01) << int(row.stage) << " " << row.x;
        EXPECT_NEAR(p.y, row.top, 0.01) << int(row.stage) << " " << row.z;
    }
    EXPECT_EQ(PlayState::carSceneFile("car1"), "duneCar_v2.scene");
    EXPECT_EQ(PlayState::carSceneFile("car2"), "haloCar_v2.scene");
    EXPECT_EQ(PlayState::carSceneFile("car3"), "BrinCar_v2.scene");
    EXPECT_EQ(PlayState::carSceneFile("car4"), "");
    EXPECT_EQ(PlayState::resultLines(false)[0], "You lose. Press ESC to replay");
    EXPECT_EQ(PlayState::resultLines(false).size(), 7u);
}
