// The options screen in the real game: reached from the main menu and from
// the pause menu, each brought back as it was; a key rebound, a key in use
// refused, a capture cancelled, a volume heard at once; the settings file
// written on leaving and the race driven with the new key. The settings
// folder is a scratch copy, so the game directory's settings stay as they are.
#include "gamedriver.h"
#include "scratchsettings.h"
#include "scratchdir.h"

#include "audio/soundmanager.h"
#include "core/gamemanager.h"
#include "core/gamepaths.h"
#include "core/settings.h"
#include "menus/carselectstate.h"
#include "menus/mainmenustate.h"
#include "menus/optionsstate.h"
#include "menus/padcapture.h"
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
#include <utility>
#include <vector>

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

    // Holds `key` for two seconds of the race and says whether the player's car went forwards.
    void driveWith(GameDriver& game, OIS::KeyCode key, Ogre::Vector3& start, Clock::time_point& since)
    {
        game.then([&game] {
            return GameDriver::top() == race() && !race()->getRaceWorld()->isCountingDown() && game.framesInStep() >= 30;
        });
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
    EXPECT_EQ(Settings::FIRE, pad.actionOf(0));
}

// A rebound pad: a button accelerates, a stick's way brakes past the dead
// zone, a trigger steers left against the stick's right, and a trigger
// holds a race action (fire) past half its travel.
TEST(GamepadDriving, DrivesWithTheBoundLayout)
{
    using Pad = Settings::PadBinding;
    Settings settings;
    ASSERT_TRUE(settings.bindPad(Settings::ACCELERATE, Pad::button(5)));
    ASSERT_TRUE(settings.bindPad(Settings::BRAKE, Pad::axisPlus(1)));
    ASSERT_TRUE(settings.bindPad(Settings::STEER_LEFT, Pad::trigger(2)));
    ASSERT_TRUE(settings.bindPad(Settings::FIRE, Pad::trigger(5)));
    GamepadDriving pad;
    pad.use(settings);

    EXPECT_TRUE(pad.button(5, true));
    EXPECT_EQ(DriveInput::FULL_PEDAL, pad.input().throttle);
    EXPECT_FALSE(pad.button(0, true));   // A is no longer fire
    EXPECT_EQ(Settings::ACTION_COUNT, pad.actionOf(0));
    EXPECT_EQ(Settings::PAUSE, pad.actionOf(7));

    const struct { const char* what; int axis; int value; bool drives; int steer; int brake; } moves[] = {
        {"stick down inside the dead zone", 1, 4000,                         true, 0,    0},
        {"stick down all the way",          1, GamepadDriving::AXIS_HIGHEST, true, 0,    255},
        {"stick up: not the brake's way",   1, GamepadDriving::AXIS_LOWEST,  true, 0,    0},
        {"left trigger pressed home",       2, GamepadDriving::AXIS_HIGHEST, true, -127, 0},
        {"and the stick full right",        0, GamepadDriving::AXIS_HIGHEST, true, 0,    0},
        {"the right trigger drives nothing", 5, GamepadDriving::AXIS_HIGHEST, false, 0,  0},
    };
    for (const auto& row : moves)
    {
        EXPECT_EQ(row.drives, pad.axisMoved(row.axis, row.value)) << row.what;
        EXPECT_EQ(row.steer, pad.input().steer) << row.what;
        EXPECT_EQ(row.brake, pad.input().brake) << row.what;
    }

    // Fire on the right trigger: pressed past half its travel, let go below.
    const struct { int value; std::vector<std::pair<Settings::Action, bool>> presses; } trigger[] = {
        {GamepadDriving::AXIS_LOWEST, {{Settings::FIRE, false}}},
        {-1000, {}},
        {1000, {{Settings::FIRE, true}}},
        {GamepadDriving::AXIS_HIGHEST, {}},
        {-1000, {{Settings::FIRE, false}}},
    };
    for (const auto& row : trigger)
    {
        pad.axisMoved(5, row.value);
        std::vector<std::pair<Settings::Action, bool>> presses;
        for (const GamepadDriving::Press& press : pad.axisPresses())
            presses.emplace_back(press.action, press.pressed);
        EXPECT_EQ(row.presses, presses) << row.value;
    }
}

// Waiting for a pad input: only an axis moved well away from where it rests
// binds, so a resting trigger or a stick's wobble never closes the capture.
TEST(PadCapture, AnAxisBindsOnlyWhenMovedFarFromRest)
{
    using Pad = Settings::PadBinding;
    struct Move { int axis; int value; };
    const struct
    {
        const char*       what;
        double            deadZone;
        std::vector<Move> before;    // heard before the capture began
        std::vector<Move> during;
        int               bindsAt;   // the move of `during` that binds, -1 for none
        Pad               bound;
    } rows[] = {
        {"a stick pushed left",                 0.15, {}, {{0, 200}, {0, -10000}, {0, -25000}}, 2, Pad::axisMinus(0)},
        {"a stick pushed right",                0.15, {{3, 100}}, {{3, 12000}, {3, 30000}}, 1, Pad::axisPlus(3)},
        {"a wobble round the centre",           0.15, {}, {{0, 300}, {0, -4000}, {0, 6000}, {0, -9000}, {0, 9000}}, -1, Pad()},
        {"a trigger reported at rest",          0.15, {}, {{2, -32768}}, -1, Pad()},
        {"a trigger first heard, then pressed", 0.15, {}, {{2, -32768}, {2, -20000}, {2, 0}, {2, 20000}}, 3, Pad::trigger(2)},
        {"a trigger known at rest",             0.15, {{5, -32768}}, {{5, 20000}}, 0, Pad::trigger(5)},
        {"a trigger half pressed",              0.15, {{5, -32768}}, {{5, 0}, {5, 10000}}, -1, Pad()},
        {"an axis first heard past the mark",   0.15, {}, {{1, -32768}, {1, -32000}}, -1, Pad()},
        {"a stick held left from before",       0.15, {{0, -32768}}, {{0, -32768}, {0, 0}}, -1, Pad()},
        {"held at the top, let go, pushed",     0.15, {}, {{4, 32767}, {4, 0}, {4, 30000}}, 2, Pad::axisPlus(4)},
        {"a wide dead zone raises the mark",    0.6,  {{0, 0}}, {{0, -20000}, {0, -27000}}, 1, Pad::axisMinus(0)},
        {"other axes keep their own rests",     0.15, {{2, -32768}}, {{0, 0}, {2, -32768}, {0, -30000}}, 2, Pad::axisMinus(0)},
    };
    for (const auto& row : rows)
    {
        PadCapture capture;
        for (const Move& move : row.before)
            EXPECT_EQ(Pad(), capture.axisMoved(move.axis, move.value)) << row.what << ": outside the capture";
        capture.begin(row.deadZone);
        for (size_t i = 0; i < row.during.size(); ++i)
        {
            const Pad bound = capture.axisMoved(row.during[i].axis, row.during[i].value);
            EXPECT_EQ(static_cast<int>(i) == row.bindsAt ? row.bound : Pad(), bound) << row.what << ", move " << i;
        }
    }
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

namespace
{
    // A pad as OIS delivers it to the game manager (no device here).
    class FakePad
    {
    public:
        FakePad()
        {
            state.mAxes.resize(6);
            state.mButtons.resize(11);
        }
        void axis(int index, int value)
        {
            state.mAxes[index].abs = value;
            GameManager::getSingletonPtr()->axisMoved(OIS::JoyStickEvent(nullptr, state), index);
        }
        void button(int index, bool down)
        {
            state.mButtons[index] = down;
            OIS::JoyStickEvent event(nullptr, state);
            down ? GameManager::getSingletonPtr()->buttonPressed(event, index)
                 : GameManager::getSingletonPtr()->buttonReleased(event, index);
        }
        void tap(int index)
        {
            button(index, true);
            button(index, false);
        }

    private:
        OIS::JoyStickState state;
    };
}

// The pad rebound on the options screen: a resting trigger and a stick's
// wobble do not bind, a button and a trigger do, a stick's way another
// action has is refused, the pad's Back cancels; the race drives with the
// new layout, and "Reset to defaults" brings the old one back.
TEST(Options, RebindThePadAndRaceWithIt)
{
    using Pad = Settings::PadBinding;
    GameDriver game;
    ScratchSettings settings;
    FakePad pad;

    game.then([] {
        return GameDriver::top() == MainMenuState::getSingletonPtr() && GameDriver::clickWidget("Options");
    });
    game.then([] { return GameDriver::top() == options() && GameDriver::clickWidget(bindButton(Settings::ACCELERATE)); });
    game.then([&pad] {
        pad.axis(2, GamepadDriving::AXIS_LOWEST);   // a trigger reported at rest
        pad.axis(0, 3000);                          // a stick's wobble
        pad.axis(0, -4000);
        EXPECT_EQ(options()->getCapturing(), Settings::ACCELERATE);
        pad.tap(5);
        EXPECT_EQ(options()->getMessage(), "Accelerate is now pad RB");
        EXPECT_EQ(Settings::current().padBinding(Settings::ACCELERATE), Pad::button(5));
        EXPECT_EQ(Settings::current().binding(Settings::ACCELERATE), Settings::Binding::key(OIS::KC_W));
        return GameDriver::clickWidget(bindButton(Settings::NEXT_VIEW));
    });
    game.then([&pad] {
        for (int value : {GamepadDriving::AXIS_LOWEST, -10000, 5000, GamepadDriving::AXIS_HIGHEST})
            pad.axis(5, value);
        pad.axis(5, GamepadDriving::AXIS_LOWEST);
        EXPECT_EQ(options()->getMessage(), "Next chase view is now pad right trigger");
        return GameDriver::clickWidget(bindButton(Settings::BRAKE));
    });
    game.then([&pad] {
        pad.axis(0, 0);
        pad.axis(0, GamepadDriving::AXIS_LOWEST);
        pad.axis(0, 0);
        EXPECT_EQ(options()->getMessage(), "pad left stick left is already used by Steer left");
        EXPECT_EQ(Settings::current().padBinding(Settings::BRAKE), Pad::trigger(2));
        return GameDriver::clickWidget(bindButton(Settings::STEER_LEFT));
    });
    game.then([&pad] {
        pad.tap(OptionsState::PAD_BACK);
        EXPECT_EQ(GameDriver::top(), options());
        EXPECT_EQ(options()->getCapturing(), Settings::ACTION_COUNT);
        EXPECT_EQ(options()->getMessage(), "Not changed");
        EXPECT_EQ(Settings::current().padBinding(Settings::STEER_LEFT), Pad::axisMinus(0));
        return GameDriver::clickWidget("OptionsBack");
    });
    game.then([&settings] {
        std::ifstream in(settings.file());
        nlohmann::json written = nlohmann::json::parse(in, nullptr, false);
        EXPECT_EQ(written["gamepad_controls"]["accelerate"], nlohmann::json({{"button", 5}})) << written.dump();
        EXPECT_EQ(written["gamepad_controls"]["next_view"], nlohmann::json({{"trigger", 5}})) << written.dump();
        return GameDriver::top() == MainMenuState::getSingletonPtr() && GameDriver::clickWidget("Start");
    });
    game.then([] {
        return GameDriver::top() == CarSelectState::getSingletonPtr() && GameDriver::clickWidget("Apply");
    });
    game.then([&game] { return GameDriver::top() == race() && game.framesInStep() >= 30; });
    game.then([&pad] {
        pad.button(5, true);
        EXPECT_EQ(DriveInput::FULL_PEDAL, race()->getRaceWorld()->getUserInput().throttle);
        pad.button(5, false);
        EXPECT_EQ(0, race()->getRaceWorld()->getUserInput().throttle);
        const int view = race()->getChaseView();
        pad.axis(5, GamepadDriving::AXIS_HIGHEST);
        pad.axis(5, GamepadDriving::AXIS_LOWEST);
        EXPECT_EQ((view + 1) % Settings::CHASE_VIEWS, race()->getChaseView());
        EXPECT_EQ(0, race()->getRaceWorld()->getUserInput().throttle);   // the trigger no longer accelerates
        pad.tap(7);
        return true;
    });
    game.then([] { return GameDriver::top() == PauseState::getSingletonPtr() && GameDriver::clickWidget("Options"); });
    game.then([] { return GameDriver::top() == options() && GameDriver::clickWidget("OptionsReset"); });
    game.then([] {
        for (int i = 0; i < Settings::ACTION_COUNT; ++i)
        {
            const auto action = static_cast<Settings::Action>(i);
            EXPECT_EQ(Settings::current().padBinding(action), Settings::defaultPadBinding(action))
                << Settings::actionName(action);
        }
        return GameDriver::clickWidget("OptionsBack");
    });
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
    game.then([&game] {
        return GameDriver::top() == race() && !race()->getRaceWorld()->isCountingDown() && game.framesInStep() >= 30;
    });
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
