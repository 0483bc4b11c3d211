// The options screen in the real game: reached from the main menu and from
// the pause menu, each brought back as it was; a key rebound, a key in use
// refused, a capture cancelled, a volume heard at once; the settings file
// written on leaving and the race driven with the new key. The settings
// folder is a scratch copy, so the game directory's settings stay as they are.
#include "gamedriver.h"
#include "scratchdir.h"

#include "audio/soundmanager.h"
#include "core/gamemanager.h"
#include "core/gamepaths.h"
#include "core/settings.h"
#include "menus/carselectstate.h"
#include "menus/mainmenustate.h"
#include "menus/optionsstate.h"
#include "menus/pausestate.h"
#include "race/car.h"
#include "race/raceworld.h"
#include "racescreen/gamepaddriving.h"
#include "racescreen/playstate.h"

#include <Ogre.h>
#include <OgreTrays.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
    using Clock = std::chrono::steady_clock;

    PlayState*    race()    { return PlayState::getSingletonPtr(); }
    OptionsState* options() { return OptionsState::getSingletonPtr(); }

    OgreBites::TrayLocation trayOf(const char* name)
    {
        OgreBites::Widget* widget = GameDriver::trays()->getWidget(name);
        return widget ? widget->getTrayLocation() : OgreBites::TL_NONE;
    }

    std::vector<std::string> tray(OgreBites::TrayLocation location)
    {
        std::vector<std::string> names;
        for (OgreBites::Widget* widget : GameDriver::trays()->getWidgets(location))
            names.push_back(widget->getName());
        return names;
    }

    void tap(OIS::KeyCode key)
    {
        GameDriver::keyDown(key);
        GameDriver::keyUp(key);
    }

    std::string bindButton(Settings::Action action)
    {
        return "OptionsBind" + std::to_string(action);
    }

    // The settings folder of the run: a scratch folder with the engine's
    // configuration, put back when the test ends.
    class ScratchSettings
    {
    public:
        ScratchSettings() : saved(GamePaths::settingsFolder()), savedData(GamePaths::dataFolder())
        {
            std::filesystem::copy_file(saved + "Ogre.cfg", folder.path() + "/Ogre.cfg");
            GamePaths::use(folder.path(), savedData);
        }
        ~ScratchSettings() { GamePaths::use(saved, savedData); }
        std::string file() const { return folder.path() + "/settings.json"; }

    private:
        ScratchDir  folder{"ravelin-options-"};
        std::string saved;
        std::string savedData;
    };

    // Holds `key` for two seconds of the race and says whether the player's car went forwards.
    void driveWith(GameDriver& game, OIS::KeyCode key, Ogre::Vector3& start, Clock::time_point& since)
    {
        game.then([&game] { return GameDriver::top() == race() && game.framesInStep() >= 30; });
        game.then([&start, &since, key] {
            start = race()->getUserCar()->getChassisNode()->_getDerivedPosition();
            since = Clock::now();
            GameDriver::keyDown(key);
            return true;
        });
        game.then([&since] { return Clock::now() - since >= std::chrono::seconds(2); });
        game.then([&start, key] {
            GameDriver::keyUp(key);
            Ogre::SceneNode* chassis = race()->getUserCar()->getChassisNode();
            const Ogre::Vector3 forward = chassis->_getDerivedOrientation() * Ogre::Vector3::UNIT_Z;
            EXPECT_GT((chassis->_getDerivedPosition() - start).dotProduct(forward), 0.1f) << "driving with key " << key;
            return true;
        });
    }
}

// The pad's stick and triggers as DriveInput amounts.
TEST(GamepadDriving, DeadZoneFullLockAndTriggers)
{
    const double DEAD = 0.15;
    const struct { const char* what; int value; double deadZone; double sensitivity; int steer; } sticks[] = {
        {"centre",                      0,      DEAD, 1.0, 0},
        {"inside the dead zone",        4900,   DEAD, 1.0, 0},
        {"just past it: one step",      4950,   DEAD, 1.0, 1},
        {"60 % of the travel left",     -19661, DEAD, 1.0, -67},
        {"full lock right",             32767,  DEAD, 1.0, 127},
        {"full lock left",              -32768, DEAD, 1.0, -127},
        {"no dead zone",                3277,   0.0,  1.0, 13},
        {"quicker off centre",          -19661, DEAD, 2.0, -92},
        {"slower off centre",           -19661, DEAD, 0.5, -36},
    };
    for (const auto& row : sticks)
        EXPECT_EQ(row.steer, GamepadDriving::steerFor(row.value, row.deadZone, row.sensitivity)) << row.what;

    const struct { int value; int pedal; } triggers[] = {
        {GamepadDriving::AXIS_LOWEST, 0}, {0, 128}, {GamepadDriving::AXIS_HIGHEST, 255},
    };
    for (const auto& row : triggers)
        EXPECT_EQ(row.pedal, GamepadDriving::pedalFor(row.value)) << row.value;

    // An untouched pad asks for nothing, whatever OIS would report for its
    // triggers; a full trigger is the whole amount, as a key is.
    GamepadDriving pad;
    EXPECT_EQ(0.0f, pad.input().throttleAmount());
    EXPECT_EQ(0.0f, pad.input().brakeAmount());
    pad.axisMoved(GamepadDriving::THROTTLE_AXIS, GamepadDriving::AXIS_HIGHEST);
    EXPECT_EQ(1.0f, pad.input().throttleAmount());
    pad.axisMoved(GamepadDriving::STEER_AXIS, GamepadDriving::AXIS_LOWEST);
    EXPECT_EQ(1.0f, pad.input().steerAmount());   // left, as the A key steers
    EXPECT_FALSE(pad.axisMoved(4, 1000));         // the right stick drives nothing
    EXPECT_TRUE(pad.button(1, true));
    EXPECT_TRUE(pad.input().held(DriveInput::HANDBRAKE));
    EXPECT_FALSE(pad.button(0, true));            // fire is the race's, not the car's
    EXPECT_EQ(Settings::FIRE, GamepadDriving::actionOf(0));
}

TEST(Options, RebindFromTheMenusAndRaceWithTheNewKey)
{
    GameDriver game;
    ScratchSettings settings;
    Ogre::Vector3 start;
    Clock::time_point since;

    // The main menu's Options button, in a tray of its own, opens the screen
    // over the menu and puts the menu's widgets away.
    game.then([] {
        if (GameDriver::top() != MainMenuState::getSingletonPtr())
            return false;
        EXPECT_EQ(trayOf("Options"), OgreBites::TL_BOTTOMRIGHT);
        return GameDriver::clickWidget("Options");
    });
    game.then([] {
        EXPECT_EQ(GameDriver::top(), options());
        EXPECT_EQ(GameDriver::stackSize(), 2u);
        EXPECT_EQ(trayOf("Start"), OgreBites::TL_NONE);
        EXPECT_EQ(trayOf("Options"), OgreBites::TL_NONE);
        EXPECT_EQ(tray(OgreBites::TL_RIGHT).size(), 1u + Settings::ACTION_COUNT);
        GameDriver::savePicture("options.png");
        return GameDriver::clickWidget(bindButton(Settings::ACCELERATE));
    });
    // Accelerate to Up.
    game.then([] {
        EXPECT_EQ(options()->getCapturing(), Settings::ACCELERATE);
        tap(OIS::KC_UP);
        EXPECT_EQ(options()->getCapturing(), Settings::ACTION_COUNT);
        EXPECT_EQ(Settings::current().binding(Settings::ACCELERATE), Settings::Binding::key(OIS::KC_UP));
        return GameDriver::clickWidget(bindButton(Settings::BRAKE));
    });
    // Up again, for the brake: refused, naming the action that has it.
    game.then([] {
        tap(OIS::KC_UP);
        EXPECT_NE(options()->getMessage().find("is already used by Accelerate"), std::string::npos)
            << options()->getMessage();
        EXPECT_EQ(Settings::current().binding(Settings::BRAKE), Settings::Binding::key(OIS::KC_S));
        return GameDriver::clickWidget(bindButton(Settings::BRAKE));
    });
    // Escape while waiting cancels the capture and does not leave the screen.
    game.then([] {
        tap(OIS::KC_ESCAPE);
        EXPECT_EQ(GameDriver::top(), options());
        EXPECT_EQ(options()->getCapturing(), Settings::ACTION_COUNT);
        EXPECT_EQ(Settings::current().binding(Settings::BRAKE), Settings::Binding::key(OIS::KC_S));
        // A volume is heard as the slider moves: the sound manager has it at once.
        static_cast<OgreBites::Slider*>(GameDriver::trays()->getWidget("OptionsEngines"))->setValue(40);
        EXPECT_FLOAT_EQ(SoundManager::getSingletonPtr()->GetGroupVolume(SOUND_GROUP_ENGINES), 0.4f);
        return GameDriver::clickWidget("OptionsBack");
    });
    // Back: the menu as it was, and the file written.
    game.then([&settings] {
        EXPECT_EQ(GameDriver::top(), MainMenuState::getSingletonPtr());
        EXPECT_EQ(tray(OgreBites::TL_CENTER),
                  (std::vector<std::string>{"Initial/Logo", "LogoSep", "Start", "Configure", "Quit"}));
        EXPECT_EQ(trayOf("Options"), OgreBites::TL_BOTTOMRIGHT);
        EXPECT_EQ(GameDriver::trays()->getWidget("OptionsBack"), nullptr);
        Settings written;
        written.load(settings.file());
        EXPECT_EQ(written.binding(Settings::ACCELERATE), Settings::Binding::key(OIS::KC_UP));
        EXPECT_EQ(written.sound.engines, 40);
        return GameDriver::clickWidget("Start");
    });
    game.then([] {
        return GameDriver::top() == CarSelectState::getSingletonPtr() && GameDriver::clickWidget("Apply");
    });

    // The race drives with Up.
    driveWith(game, OIS::KC_UP, start, since);

    // Over the pause menu: reset the controls, and the pause menu comes back.
    game.then([] { GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
    game.then([] {
        return GameDriver::top() == PauseState::getSingletonPtr() && GameDriver::clickWidget("Options");
    });
    game.then([] {
        EXPECT_EQ(GameDriver::top(), options());
        EXPECT_EQ(trayOf("Resume"), OgreBites::TL_NONE);
        return GameDriver::clickWidget("OptionsReset");
    });
    game.then([] {
        EXPECT_EQ(Settings::current().binding(Settings::ACCELERATE), Settings::Binding::key(OIS::KC_W));
        tap(OIS::KC_ESCAPE);   // leaves, as Back does
        return true;
    });
    game.then([] {
        EXPECT_EQ(GameDriver::top(), PauseState::getSingletonPtr());
        EXPECT_EQ(tray(OgreBites::TL_CENTER), (std::vector<std::string>{"LogoSep", "Resume", "Quit"}));
        return GameDriver::clickWidget("Resume");
    });
    driveWith(game, OIS::KC_W, start, since);

    game.then([] { GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
    game.then([] { return GameDriver::top() == PauseState::getSingletonPtr() && GameDriver::clickWidget("Quit"); });
    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() && GameDriver::clickWidget("Quit"); });
    EXPECT_TRUE(game.run());
}

// The pad in the real race, fed as OIS delivers it to the game manager (no
// device here): the right trigger drives the car forwards, the stick steers
// past its dead zone, Start pauses.
TEST(Options, AGamepadDrivesTheRace)
{
    GameDriver game;
    ScratchSettings settings;
    OIS::JoyStickState pad;
    pad.mAxes.resize(6);
    pad.mButtons.resize(10);
    auto axis = [&pad](int index, int value) {
        pad.mAxes[index].abs = value;
        GameManager::getSingletonPtr()->axisMoved(OIS::JoyStickEvent(nullptr, pad), index);
    };
    auto button = [&pad](int index, bool down) {
        pad.mButtons[index] = down;
        OIS::JoyStickEvent event(nullptr, pad);
        down ? GameManager::getSingletonPtr()->buttonPressed(event, index)
             : GameManager::getSingletonPtr()->buttonReleased(event, index);
    };
    Ogre::Vector3 start;
    Clock::time_point since;

    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() && GameDriver::clickWidget("Start"); });
    game.then([] {
        return GameDriver::top() == CarSelectState::getSingletonPtr() && GameDriver::clickWidget("Apply");
    });
    game.then([&game] { return GameDriver::top() == race() && game.framesInStep() >= 30; });
    game.then([&] {
        start = race()->getUserCar()->getChassisNode()->_getDerivedPosition();
        since = Clock::now();
        axis(GamepadDriving::STEER_AXIS, 3000);   // inside the dead zone
        axis(GamepadDriving::THROTTLE_AXIS, GamepadDriving::AXIS_HIGHEST);
        const DriveInput& input = race()->getRaceWorld()->getUserInput();
        EXPECT_EQ(0, input.steer);
        EXPECT_EQ(DriveInput::FULL_PEDAL, input.throttle);
        EXPECT_EQ(0, input.keys);
        return true;
    });
    game.then([&since] { return Clock::now() - since >= std::chrono::seconds(2); });
    game.then([&] {
        Ogre::SceneNode* chassis = race()->getUserCar()->getChassisNode();
        const Ogre::Vector3 forward = chassis->_getDerivedOrientation() * Ogre::Vector3::UNIT_Z;
        EXPECT_GT((chassis->_getDerivedPosition() - start).dotProduct(forward), 0.1f);
        axis(GamepadDriving::THROTTLE_AXIS, GamepadDriving::AXIS_LOWEST);
        axis(GamepadDriving::STEER_AXIS, GamepadDriving::AXIS_HIGHEST);   // full lock right
        EXPECT_EQ(-1.0f, race()->getRaceWorld()->getUserInput().steerAmount());
        button(7, true);
        button(7, false);
        return true;
    });
    game.then([] { return GameDriver::top() == PauseState::getSingletonPtr() && GameDriver::clickWidget("Quit"); });
    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() && GameDriver::clickWidget("Quit"); });
    EXPECT_TRUE(game.run());
}
