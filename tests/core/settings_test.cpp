// The player's settings file: bindings and their conflicts, the file's round
// trip through a real folder, and a table of damaged files, each read to the
// defaults with a log line that shows what was found.
#include "core/settings.h"

#include "logcapture.h"
#include "scratchdir.h"

#include <OIS/OISKeyboard.h>
#include <OIS/OISMouse.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
    using Binding = Settings::Binding;
    using Pad = Settings::PadBinding;

    // Accelerate's default key is W, as the refusal test below shows. After rebinding, actionOf(W)
    // yields ACTION_COUNT, which is how "no action" is reported.
    TEST(SettingsBindings, RebindingMovesTheActionAndFreesItsOldKey)
    {
        Settings settings;
        ASSERT_TRUE(settings.bind(Settings::ACCELERATE, Binding::key(OIS::KC_UP)));
        EXPECT_EQ(settings.binding(Settings::ACCELERATE), Binding::key(OIS::KC_UP));
        EXPECT_EQ(settings.actionOf(Binding::key(OIS::KC_UP)), Settings::ACCELERATE);
        EXPECT_EQ(settings.actionOf(Binding::key(OIS::KC_W)), Settings::ACTION_COUNT);
        // The freed key can go to another action.
        EXPECT_TRUE(settings.bind(Settings::BOOST, Binding::key(OIS::KC_W)));
    }

    // Under the default layout, D belongs to steer right and the left mouse button to fire.
    TEST(SettingsBindings, AnInputInUseIsRefusedNamingItsAction)
    {
        Settings settings;
        // The holder is filled with the action that already owns the input, and is left for the
        // check.
        Settings::Action holder = Settings::ACTION_COUNT;
        EXPECT_FALSE(settings.bind(Settings::ACCELERATE, Binding::key(OIS::KC_D), &holder));
        EXPECT_EQ(holder, Settings::STEER_RIGHT);
        // A refused bind leaves the action's old binding in place.
        EXPECT_EQ(settings.binding(Settings::ACCELERATE), Binding::key(OIS::KC_W));
        // A key and a mouse button with the same number are different inputs.
        EXPECT_FALSE(settings.bind(Settings::BRAKE, Binding::mouse(OIS::MB_Left), &holder));
        // Key D and the left mouse button can share a number, yet only the mouse binding clashes
        // with fire.
        EXPECT_EQ(holder, Settings::FIRE);
        EXPECT_TRUE(settings.bind(Settings::BRAKE, Binding::mouse(OIS::MB_Right)));
        // Binding an action to what it already has is no conflict.
        EXPECT_TRUE(settings.bind(Settings::FIRE, Binding::mouse(OIS::MB_Left)));
    }

    // The pad's inputs: a trigger and either way of its own axis cannot be
    // told apart in play, so each refuses the other; a button and an axis
    // of the same number are different inputs. Each row on a fresh layout.
    TEST(SettingsBindings, PadInputsRebindAndInputsInUseAreRefused)
    {
        // holder ACTION_COUNT means the row is expected to bind. For example, brake to trigger(0)
        // is refused because steer left holds axisMinus(0): a trigger clashes with either way of
        // its axis. Hand-brake's default is button(1), so fire cannot take it.
        const struct { const char* what; Settings::Action action; Pad input; Settings::Action holder; } rows[] = {
            {"accelerate to RB",                  Settings::ACCELERATE,  Pad::button(5),    Settings::ACTION_COUNT},
            {"the right stick's up to free cam",  Settings::FREE_CAMERA, Pad::axisMinus(4), Settings::ACTION_COUNT},
            {"pause to axis 7: not button 7",     Settings::PAUSE,       Pad::axisPlus(7),  Settings::ACTION_COUNT},
            {"an action to what it has",          Settings::STEER_LEFT,  Pad::axisMinus(0), Settings::ACTION_COUNT},
            {"fire to accelerate's trigger",      Settings::FIRE,        Pad::trigger(5),   Settings::ACCELERATE},
            {"boost to the stick's right",        Settings::BOOST,       Pad::axisPlus(0),  Settings::STEER_RIGHT},
            {"the stick's axis as a trigger",     Settings::BRAKE,       Pad::trigger(0),   Settings::STEER_LEFT},
            {"one way of the brake's trigger",    Settings::HANDBRAKE,   Pad::axisMinus(2), Settings::BRAKE},
            {"fire to the hand-brake's B",        Settings::FIRE,        Pad::button(1),    Settings::HANDBRAKE},
        };
        for (const auto& row : rows)
        {
            Settings settings;
            // The holder starts as PAUSE, not ACTION_COUNT, so a successful row shows that bindPad
            // itself writes ACTION_COUNT; otherwise the expected holder would not match.
            Settings::Action holder = Settings::PAUSE;
            const bool bound = settings.bindPad(row.action, row.input, &holder);
            EXPECT_EQ(bound, row.holder == Settings::ACTION_COUNT) << row.what;
            EXPECT_EQ(holder, row.holder) << row.what;
            // On refusal the action keeps its default pad binding, since each row uses a fresh
            // Settings.
            EXPECT_EQ(settings.padBinding(row.action), bound ? row.input : Settings::defaultPadBinding(row.action))
                << row.what;
        }

        // Moving accelerate off the right trigger frees it for another action.
        Settings settings;
        // Moving accelerate off trigger(5) frees both the trigger and its axis for other actions.
        ASSERT_TRUE(settings.bindPad(Settings::ACCELERATE, Pad::button(5)));
        EXPECT_TRUE(settings.bindPad(Settings::FIRE, Pad::trigger(5)));
        // A lookup by one way of axis 5 finds the action bound to trigger(5): the two count as one
        // input.
        EXPECT_EQ(settings.padActionOf(Pad::axisPlus(5)), Settings::FIRE);
        // The console is typed into: no pad input, and no holder named.
        Settings::Action holder = Settings::PAUSE;
        // The console takes no pad input. It is refused with ACTION_COUNT as holder, since no
        // other action is in the way.
        EXPECT_FALSE(settings.bindPad(Settings::CONSOLE, Pad::button(9), &holder));
        EXPECT_EQ(holder, Settings::ACTION_COUNT);
        EXPECT_EQ(settings.padBinding(Settings::CONSOLE).kind, Pad::NONE);
    }

    // Rebinds of both keys and pad inputs must all be undone by resetControls.
    TEST(SettingsBindings, ResetRestoresEveryDefault)
    {
        Settings settings;
        settings.bind(Settings::ACCELERATE, Binding::key(OIS::KC_UP));
        settings.bind(Settings::FIRE, Binding::key(OIS::KC_RCONTROL));
        settings.bindPad(Settings::ACCELERATE, Pad::button(5));
        settings.bindPad(Settings::STEER_LEFT, Pad::axisMinus(3));
        settings.resetControls();
        // The actionOf check also proves no two defaults share a key: a shared key would map back
        // to only one action.
        for (int i = 0; i < Settings::ACTION_COUNT; ++i)
        {
            const auto action = static_cast<Settings::Action>(i);
            EXPECT_EQ(settings.binding(action), Settings::defaultBinding(action)) << Settings::actionName(action);
            EXPECT_EQ(settings.actionOf(Settings::defaultBinding(action)), action);
            EXPECT_EQ(settings.padBinding(action), Settings::defaultPadBinding(action)) << Settings::actionName(action);
        }
        // The default pad layout: left stick steers, right trigger
        // accelerates, left trigger brakes, A fires, Start pauses.
        EXPECT_EQ(settings.padBinding(Settings::STEER_LEFT), Pad::axisMinus(0));
        EXPECT_EQ(settings.padBinding(Settings::STEER_RIGHT), Pad::axisPlus(0));
        EXPECT_EQ(settings.padBinding(Settings::ACCELERATE), Pad::trigger(5));
        EXPECT_EQ(settings.padBinding(Settings::BRAKE), Pad::trigger(2));
        EXPECT_EQ(settings.padBinding(Settings::FIRE), Pad::button(0));
        EXPECT_EQ(settings.padBinding(Settings::PAUSE), Pad::button(7));
    }

    // Every section is set away from its defaults so that a dropped field shows up in the write()
    // comparison.
    TEST(SettingsFile, RoundTripsEverySectionAndKeepsOthers)
    {
        ScratchDir folder;
        const std::string path = folder.path() + "/settings.json";
        Settings saved;
        // The checks below read the third value as engines and the fourth as ambience.
        saved.sound = {40, 0, 55, 100};
        saved.mouse.sensitivity = 2.5;
        saved.mouse.invertVertical = true;
        saved.gamepad.deadZone = 0.3;
        saved.gamepad.sensitivity = 1.75;
        saved.display.frameStats = true;
        saved.display.chaseView = 2;
        saved.bind(Settings::ACCELERATE, Binding::key(OIS::KC_UP));
        saved.bind(Settings::FIRE, Binding::mouse(OIS::MB_Right));
        saved.bindPad(Settings::ACCELERATE, Pad::button(5));
        saved.bindPad(Settings::FIRE, Pad::trigger(5));
        saved.bindPad(Settings::BRAKE, Pad::axisPlus(1));
        // Pad() is the NONE kind: an action with no pad input must survive the round trip as such.
        saved.bindPad(Settings::NEXT_VIEW, Pad());
        saved.race.laps = 3;
        // An unknown section is kept as given and written back.
        saved.section("ghosts")["shown"] = true;
        ASSERT_TRUE(saved.save(path));
        // Saving leaves no file named path + ".tmp" behind.
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

        Settings loaded;
        LogCapture log;
        // A file this object wrote must load without a single "[Settings]" log line.
        loaded.load(path);
        EXPECT_EQ(log.count("[Settings]"), 0) << log.all();
        // Comparing the full written text catches any field the individual checks below miss.
        EXPECT_EQ(loaded.write(), saved.write());
        EXPECT_EQ(loaded.sound.ambience, 100);
        EXPECT_EQ(loaded.sound.engines, 55);
        EXPECT_TRUE(loaded.mouse.invertVertical);
        EXPECT_EQ(loaded.binding(Settings::ACCELERATE), Binding::key(OIS::KC_UP));
        EXPECT_EQ(loaded.binding(Settings::FIRE), Binding::mouse(OIS::MB_Right));
        EXPECT_EQ(loaded.padBinding(Settings::ACCELERATE), Pad::button(5));
        EXPECT_EQ(loaded.padBinding(Settings::FIRE), Pad::trigger(5));
        EXPECT_EQ(loaded.padBinding(Settings::BRAKE), Pad::axisPlus(1));
        EXPECT_EQ(loaded.padBinding(Settings::NEXT_VIEW).kind, Pad::NONE);
        EXPECT_EQ(loaded.race.laps, 3);
        EXPECT_EQ(loaded.section("ghosts")["shown"], true);
    }

    // A missing file is not an error: nothing is logged.
    TEST(SettingsFile, NoFileIsTheDefaultsQuietly)
    {
        ScratchDir folder;
        Settings settings;
        // Set before loading, this value must be discarded: loading a missing file resets to the
        // defaults.
        settings.sound.master = 10;
        LogCapture log;
        settings.load(folder.path() + "/settings.json");
        EXPECT_EQ(settings.write(), Settings().write());
        EXPECT_EQ(log.count("[Settings]"), 0) << log.all();
    }

    // The parent folder does not exist, so save returns false and logs instead of creating it.
    TEST(SettingsFile, AFolderThatCannotBeWrittenIsReportedNotSaved)
    {
        ScratchDir folder;
        const std::string path = folder.path() + "/missing/settings.json";
        LogCapture log;
        EXPECT_FALSE(Settings().save(path));
        EXPECT_TRUE(log.contains("[Settings] could not write")) << log.all();
    }

    // A damaged file: what it holds, what must be logged, and what is read.
    struct DamagedCase
    {
        // Used as the test's name suffix, so each must be a unique identifier.
        const char* name;
        const char* text;
        // A substring of the expected log line, matched with contains.
        const char* logged;                       // a part of the log line
        // Checks the value read despite the damage, along with a neighbouring good value where one
        // exists.
        void (*check)(const Settings& settings);  // what was read anyway
    };

    // The checks show the defaults in use: volume 100, mouse sensitivity 1.0, dead zone 0.15,
    // chase view 0, laps 1 and difficulty "normal". A bad value in a section is replaced alone;
    // the section's other good values are kept.
    const DamagedCase DAMAGED[] = {
        {"NotJson", "{\"sound\": {\"master\": 40", "is not a JSON object",
         [](const Settings& s) { EXPECT_EQ(s.sound.master, 100); }},
        {"Empty", "", "is not a JSON object", [](const Settings& s) { EXPECT_EQ(s.sound.master, 100); }},
        {"AnArray", "[1, 2]", "is not a JSON object", [](const Settings& s) { EXPECT_EQ(s.sound.master, 100); }},
        {"BinaryJunk", "\xff\xfe\x00{", "is not a JSON object",
         [](const Settings& s) { EXPECT_EQ(s.sound.master, 100); }},
        {"SectionNotObject", "{\"sound\": 7, \"mouse\": {\"invert_vertical\": true}}",
         "\"sound\" is 7, not a section; its defaults used",
         [](const Settings& s) { EXPECT_EQ(s.sound.master, 100); EXPECT_TRUE(s.mouse.invertVertical); }},
        {"VolumeTooHigh", "{\"sound\": {\"master\": 250, \"engines\": 30}}",
         "sound.master is 250, not a number from 0 to 100; 100 used",
         [](const Settings& s) { EXPECT_EQ(s.sound.master, 100); EXPECT_EQ(s.sound.engines, 30); }},
        {"VolumeFraction", "{\"sound\": {\"effects\": 12.5}}", "sound.effects is 12.5, not a number from 0 to 100",
         [](const Settings& s) { EXPECT_EQ(s.sound.effects, 100); }},
        {"VolumeText", "{\"sound\": {\"ambience\": \"loud\"}}", "sound.ambience is \"loud\"",
         [](const Settings& s) { EXPECT_EQ(s.sound.ambience, 100); }},
        {"SensitivityZero", "{\"mouse\": {\"sensitivity\": 0}}", "mouse.sensitivity is 0, not a number from 0.1 to 5.0",
         [](const Settings& s) { EXPECT_EQ(s.mouse.sensitivity, 1.0); }},
        {"InvertNotBool", "{\"mouse\": {\"invert_vertical\": 1}}", "mouse.invert_vertical is 1, not true or false",
         [](const Settings& s) { EXPECT_FALSE(s.mouse.invertVertical); }},
        {"DeadZoneWhole", "{\"gamepad\": {\"dead_zone\": 1.0}}", "gamepad.dead_zone is 1.0",
         [](const Settings& s) { EXPECT_EQ(s.gamepad.deadZone, 0.15); }},
        {"ChaseViewPastLast", "{\"display\": {\"chase_view\": 9}}", "display.chase_view is 9",
         [](const Settings& s) { EXPECT_EQ(s.display.chaseView, 0); }},
        {"KeyCodeOutOfRange", "{\"controls\": {\"accelerate\": {\"key\": 4096}}}", "controls.accelerate is {\"key\":4096}",
         [](const Settings& s) { EXPECT_EQ(s.binding(Settings::ACCELERATE), Binding::key(OIS::KC_W)); }},
        {"BindingNotObject", "{\"controls\": {\"fire\": \"mouse\"}}", "controls.fire is \"mouse\"",
         [](const Settings& s) { EXPECT_EQ(s.binding(Settings::FIRE), Binding::mouse(OIS::MB_Left)); }},
        {"RaceLapsPastFive", "{\"race\": {\"laps\": 9, \"opponents\": 3}}", "race.laps is 9, not a number from 1 to 5; 1 used",
         [](const Settings& s) { EXPECT_EQ(s.race.laps, 1); EXPECT_EQ(s.race.opponents, 3); }},
        {"RaceUnknownDifficulty", "{\"race\": {\"difficulty\": \"insane\"}}",
         "race.difficulty is \"insane\", not \"easy\", \"normal\" or \"hard\"; \"normal\" used",
         [](const Settings& s) { EXPECT_EQ(s.race.difficulty, "normal"); }},
        {"RaceCircuitAPath", "{\"race\": {\"circuit\": \"../Track3\"}}", "race.circuit is \"../Track3\"",
         [](const Settings& s) { EXPECT_EQ(s.race.circuit, "Track3"); }},
        // Two actions on one key: the later one goes back to its default.
        {"TwoActionsOneKey", "{\"controls\": {\"accelerate\": {\"key\": 200}, \"brake\": {\"key\": 200}}}",
         "controls.brake {\"key\":200} is already accelerate's; the default used",
         [](const Settings& s) {
             // The first action in the file keeps key 200, and brake goes back to its default, S.
             EXPECT_EQ(s.binding(Settings::ACCELERATE), Binding::key(200));
             EXPECT_EQ(s.binding(Settings::BRAKE), Binding::key(OIS::KC_S));
         }},
        // ... and when its default is taken as well, it is left unbound.
        {"DefaultTakenToo", "{\"controls\": {\"accelerate\": {\"key\": 31}, \"brake\": {\"key\": 31}}}",
         "controls.brake left unbound",
         [](const Settings& s) {
             // Key 31 is read as S here: accelerate takes it, so brake's default is taken and
             // brake ends with no binding.
             EXPECT_EQ(s.binding(Settings::ACCELERATE), Binding::key(OIS::KC_S));
             EXPECT_EQ(s.binding(Settings::BRAKE).device, Binding::NONE);
         }},
        {"PadSectionNotObject", "{\"gamepad_controls\": []}", "\"gamepad_controls\" is [], not a section",
         [](const Settings& s) { EXPECT_EQ(s.padBinding(Settings::ACCELERATE), Pad::trigger(5)); }},
        {"PadButtonOutOfRange", "{\"gamepad_controls\": {\"fire\": {\"button\": 99}}}",
         "gamepad_controls.fire is {\"button\":99}, not {\"button\": 0-63}, {\"axis_minus\" / \"axis_plus\" / \"trigger\": 0-63}"
         " (the console: null); {\"button\":0} used",
         [](const Settings& s) { EXPECT_EQ(s.padBinding(Settings::FIRE), Pad::button(0)); }},
        {"PadUnknownInput", "{\"gamepad_controls\": {\"accelerate\": {\"slider\": 1}}}",
         "gamepad_controls.accelerate is {\"slider\":1}",
         [](const Settings& s) { EXPECT_EQ(s.padBinding(Settings::ACCELERATE), Pad::trigger(5)); }},
        {"PadAxisNegative", "{\"gamepad_controls\": {\"steer_left\": {\"axis_minus\": -1}}}",
         "gamepad_controls.steer_left is {\"axis_minus\":-1}",
         [](const Settings& s) { EXPECT_EQ(s.padBinding(Settings::STEER_LEFT), Pad::axisMinus(0)); }},
        {"PadOnTheConsole", "{\"gamepad_controls\": {\"console\": {\"button\": 9}}}",
         "gamepad_controls.console is {\"button\":9}",
         [](const Settings& s) { EXPECT_EQ(s.padBinding(Settings::CONSOLE).kind, Pad::NONE); }},
        // A trigger and one way of the same axis: the later action goes back to its default.
        {"PadTriggerOverAnAxisWay",
         "{\"gamepad_controls\": {\"accelerate\": {\"axis_plus\": 1}, \"brake\": {\"trigger\": 1}}}",
         "gamepad_controls.brake {\"trigger\":1} is already accelerate's; the default used",
         [](const Settings& s) {
             // Brake's trigger(1) clashes with accelerate's axisPlus(1), so brake falls back to
             // trigger(2).
             EXPECT_EQ(s.padBinding(Settings::ACCELERATE), Pad::axisPlus(1));
             EXPECT_EQ(s.padBinding(Settings::BRAKE), Pad::trigger(2));
         }},
    };

    // Each row of DAMAGED runs as its own case through ValuesIn.
    class SettingsDamaged : public ::testing::TestWithParam<DamagedCase> {};

    TEST_P(SettingsDamaged, IsLoggedWithTheValueAndTheDefaultUsed)
    {
        const DamagedCase& damaged = GetParam();
        ScratchDir folder;
        // A length is passed explicitly, taken from strlen, and the returned path is where the
        // file was written.
        const std::string path = folder.write("settings.json", std::string(damaged.text, std::strlen(damaged.text)));
        Settings settings;
        LogCapture log;
        settings.load(path);
        EXPECT_TRUE(log.contains(damaged.logged)) << log.all();
        // Each line names the file after "[Settings] ", so the path must appear in the log.
        EXPECT_TRUE(log.contains("[Settings] " + path)) << log.all();
        damaged.check(settings);
        // What was read is always a file that reads back without complaint.
        Settings again;
        LogCapture quiet;
        again.read(settings.write(), "again");
        EXPECT_EQ(quiet.count("[Settings]"), 0) << quiet.all();
    }

    // The name generator uses each row's name field, so test names read as
    // "Table/SettingsDamaged.…/VolumeTooHigh" and so on.
    INSTANTIATE_TEST_SUITE_P(Table, SettingsDamaged, ::testing::ValuesIn(DAMAGED),
                             [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });
}
