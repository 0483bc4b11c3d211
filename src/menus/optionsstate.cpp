/*
 * Shows the player's options over whichever screen pushed it, then gives that screen back as it
 * was. enter() parks every visible widget in TL_NONE and notes its tray, takes over the tray
 * listener and builds its own widgets, recording each name. exit() saves the settings, destroys
 * those names, returns the parked widgets and restores the listener and cursor. Sliders and check
 * boxes write straight into Settings::current(), and volumes reach the sound manager at once. A
 * binding button starts a capture, in which the next key, mouse button, pad button or pad axis
 * becomes that action's input; the release of that input is then swallowed so it does not also act
 * on the screen.
 */
#include "menus/optionsstate.h"

#include "audio/soundmanager.h"
#include "core/gamemanager.h"
#include "core/inputmanager.h"
#include "core/log.h"
#include "core/trayinput.h"
#include "racescreen/gamepaddriving.h"

#include <OgreStringConverter.h>

#include <cctype>
#include <cmath>
#include <cstdio>

using namespace OgreBites;

namespace
{
    const char* const SPEAKER = "Options";

    const Ogre::Real SLIDER_WIDTH    = 330;
    const Ogre::Real VALUE_BOX_WIDTH = 70;
    const Ogre::Real BIND_WIDTH      = 400;

    // The volume sliders, in Settings::Sound's order, with their group.
    struct VolumeSlider
    {
        const char* name;
        const char* caption;
        // Points to the member of Settings::Sound this slider edits, so one table drives both
        // building the sliders and storing their values.
        int Settings::Sound::*percent;
    };
    // sliderMoved() finds a slider's entry by its name, so the names must stay unique.
    const VolumeSlider VOLUMES[] = {
        {"OptionsMaster",   "Master volume",   &Settings::Sound::master},
        {"OptionsEffects",  "Effects volume",  &Settings::Sound::effects},
        {"OptionsEngines",  "Engines volume",  &Settings::Sound::engines},
        {"OptionsAmbience", "Ambience volume", &Settings::Sound::ambience},
    };

    // Names the binding button for an action index; buttonHit() recognises those buttons by
    // building these names again.
    std::string bindName(int action)
    {
        return "OptionsBind" + std::to_string(action);
    }

    // Formats the value in fixed point with the given places: decimal(2.0, 1) gives "2.0" and
    // decimal(15.0, 0) gives "15".
    std::string decimal(double value, int places)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", places, value);
        return text;
    }
}

OptionsState::OptionsState()
{
}

OptionsState::~OptionsState()
{
}

// Static, so it works while the screen is closed, as in the pass hook that creates the sound
// manager. Without a sound manager it does nothing. Percentages become fractions, so 75 gives
// 0.75.
void OptionsState::applySound(const Settings::Sound& sound)
{
    SoundManager* sounds = SoundManager::getSingletonPtr();
    if (!sounds)
        return;
    sounds->SetMasterVolume(sound.master / 100.0f);
    sounds->SetGroupVolume(SOUND_GROUP_EFFECTS, sound.effects / 100.0f);
    sounds->SetGroupVolume(SOUND_GROUP_ENGINES, sound.engines / 100.0f);
    sounds->SetGroupVolume(SOUND_GROUP_AMBIENCE, sound.ambience / 100.0f);
}

std::string OptionsState::inputName(const Settings::Binding& input)
{
    switch (input.device)
    {
    case Settings::Binding::KEY:
    {
        InputManager* devices = InputManager::peekSingletonPtr();
        OIS::Keyboard* keyboard = devices ? devices->getKeyboard() : nullptr;
        // Without an input manager or a keyboard the name is empty, and the fallback below is
        // used.
        std::string name = keyboard ? keyboard->getAsString(static_cast<OIS::KeyCode>(input.code)) : "";
        if (name.size() == 1)
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));   // "W", as on the key
        // A key that has no name shows its code instead, such as "key 200".
        return name.empty() ? "key " + std::to_string(input.code) : name;
    }
    case Settings::Binding::MOUSE:
        switch (input.code)
        {
        case OIS::MB_Left:   return "Left mouse";
        case OIS::MB_Right:  return "Right mouse";
        case OIS::MB_Middle: return "Middle mouse";
        default:             return "Mouse button " + std::to_string(input.code);
        }
    default:
        // Any other device counts as an unbound input.
        return "(none)";
    }
}

void OptionsState::enter()
{
    trayManager = GameManager::getSingletonPtr()->getTrayManager();
    // Kept so that exit() can hand the listener back to the screen below.
    below = trayManager->getListener();
    cursorShown = trayManager->isCursorVisible();

    // The screen below is put away as it stands and comes back in exit().
    hidden.clear();
    // Walks every tray location up to TL_NONE, which the trays' enumeration places last.
    for (int tray = TL_TOPLEFT; tray < TL_NONE; ++tray)
    {
        const TrayLocation location = static_cast<TrayLocation>(tray);
        const WidgetList widgets = trayManager->getWidgets(location);   // a copy: the moves change the tray's
        for (Widget* widget : widgets)
        {
            // Each widget is recorded with its tray in order, so exit() puts it back in the same
            // place and sequence.
            hidden.emplace_back(widget, location);
            trayManager->moveWidgetToTray(widget, TL_NONE);
        }
    }
    trayManager->setListener(this);
    trayManager->showCursor();

    const Settings& settings = Settings::current();
    made.clear();
    auto label = [&](TrayLocation tray, const std::string& name, const std::string& caption) {
        trayManager->createLabel(tray, name, caption, SLIDER_WIDTH);
        // Each helper records the name it creates, so exit() destroys exactly these widgets.
        made.push_back(name);
    };
    auto slider = [&](TrayLocation tray, const std::string& name, const std::string& caption, Ogre::Real lowest,
                      Ogre::Real highest, unsigned int snaps, Ogre::Real value) {
        // Passing false to setValue does not notify the listener, so building the screen writes no
        // settings. The sliders with formatted captions are passed to sliderMoved() further down
        // to set theirs.
        trayManager->createThickSlider(tray, name, caption, SLIDER_WIDTH, VALUE_BOX_WIDTH, lowest, highest, snaps)
            ->setValue(value, false);
        made.push_back(name);
    };
    auto checkBox = [&](TrayLocation tray, const std::string& name, const std::string& caption, bool checked) {
        trayManager->createCheckBox(tray, name, caption, SLIDER_WIDTH)->setChecked(checked, false);
        made.push_back(name);
    };

    label(TL_LEFT, "OptionsSoundLabel", "Sound");
    for (const VolumeSlider& volume : VOLUMES)
        slider(TL_LEFT, volume.name, volume.caption, 0, 100, 101, static_cast<Ogre::Real>(settings.sound.*volume.percent));
    label(TL_LEFT, "OptionsMouseLabel", "Mouse");
    // 50 snaps from 0.1 to 5.0 give steps of (5.0 - 0.1) / 49 = 0.1, the same step sliderMoved()
    // rounds to.
    slider(TL_LEFT, "OptionsMouseSensitivity", "Look sensitivity", 0.1f, 5.0f, 50,
           static_cast<Ogre::Real>(settings.mouse.sensitivity));
    checkBox(TL_LEFT, "OptionsInvert", "Invert vertical look", settings.mouse.invertVertical);

    label(TL_CENTER, "OptionsPadLabel", "Gamepad");
    // 19 snaps over 0 to 0.9 give steps of 0.05, matching the rounding to twentieths in
    // sliderMoved().
    slider(TL_CENTER, "OptionsDeadZone", "Steering dead zone", 0.0f, 0.9f, 19,
           static_cast<Ogre::Real>(settings.gamepad.deadZone));
    // 15 snaps over 0.2 to 3.0 give steps of 0.2, matching the rounding to fifths in
    // sliderMoved().
    slider(TL_CENTER, "OptionsPadSensitivity", "Steering sensitivity", 0.2f, 3.0f, 15,
           static_cast<Ogre::Real>(settings.gamepad.sensitivity));
    label(TL_CENTER, "OptionsDisplayLabel", "Race start");
    checkBox(TL_CENTER, "OptionsFrameStats", "Frame statistics shown", settings.display.frameStats);
    // The chase view is stored from 0 but shown from 1, hence one added here and one taken off in
    // sliderMoved().
    slider(TL_CENTER, "OptionsChaseView", "Chase view", 1, Settings::CHASE_VIEWS, Settings::CHASE_VIEWS,
           static_cast<Ogre::Real>(settings.display.chaseView + 1));

    label(TL_RIGHT, "OptionsControlsLabel", "Controls");
    for (int action = 0; action < Settings::ACTION_COUNT; ++action)
    {
        trayManager->createButton(TL_RIGHT, bindName(action), "", BIND_WIDTH);
        made.push_back(bindName(action));
    }
    trayManager->createButton(TL_BOTTOM, "OptionsReset", "Reset to defaults");
    trayManager->createButton(TL_BOTTOM, "OptionsBack", "Back");
    made.push_back("OptionsReset");
    made.push_back("OptionsBack");
    trayManager->createLabel(TL_TOP, "OptionsMessage", "", 680);
    made.push_back("OptionsMessage");

    // The sliders that show more than a plain number.
    for (const char* name : {"OptionsMouseSensitivity", "OptionsDeadZone", "OptionsPadSensitivity"})
        sliderMoved(static_cast<Slider*>(trayManager->getWidget(name)));
    // Each visit starts with no capture and nothing waiting to be swallowed, so state left from an
    // earlier visit cannot eat the first release.
    stopCapture();
    swallow = OIS::KC_UNASSIGNED;
    swallowButton = false;
    swallowPad = -1;
    showBindings();
    say("Click an action, then press its key, mouse button or pad input");
    Log::line(SPEAKER, "options open");
}

void OptionsState::exit()
{
    // A failed save is only logged; the changed settings stay in memory for the rest of the run.
    if (Settings::current().save(Settings::filePath()))
        Log::line(SPEAKER, "options saved to " + Settings::filePath());
    else
        Log::line(SPEAKER, "the options stay for this run only");
    for (const std::string& name : made)
        trayManager->destroyWidget(name);
    made.clear();
    for (const auto& widget : hidden)
        trayManager->moveWidgetToTray(widget.first, widget.second);
    hidden.clear();
    // The cursor is hidden again only if it was hidden when the screen opened.
    if (!cursorShown)
        trayManager->hideCursor();
    trayManager->setListener(below);
    below = nullptr;
}

// The action being captured shows "press..." in place of its input. A pad binding, when there is
// one, is added after a slash.
void OptionsState::showBindings()
{
    const Settings& settings = Settings::current();
    for (int i = 0; i < Settings::ACTION_COUNT; ++i)
    {
        const auto action = static_cast<Settings::Action>(i);
        const std::string input = capturing == action ? "press..." : inputName(settings.binding(action));
        const Settings::PadBinding& pad = settings.padBinding(action);
        static_cast<Button*>(trayManager->getWidget(bindName(i)))
            ->setCaption(std::string(Settings::actionCaption(action)) + ":  " + input +
                         (pad.kind == Settings::PadBinding::NONE ? "" : "  / pad " + GamepadDriving::inputName(pad)));
    }
}

void OptionsState::say(const std::string& text)
{
    Log::line(SPEAKER, text);
    // The text is also kept in message, besides being shown and logged.
    message = text;
    static_cast<Label*>(trayManager->getWidget("OptionsMessage"))->setCaption(text);
}

void OptionsState::stopCapture()
{
    // ACTION_COUNT in capturing stands for no capture in progress, and every input handler tests
    // for it.
    capturing = Settings::ACTION_COUNT;
    padCapture.end();
}

void OptionsState::capture(const Settings::Binding& input)
{
    // The action is read before stopCapture() resets capturing.
    const Settings::Action action = capturing;
    stopCapture();
    Settings::Action holder = Settings::ACTION_COUNT;
    // bind() refuses an input that another action holds and names that action through holder.
    if (Settings::current().bind(action, input, &holder))
        say(std::string(Settings::actionCaption(action)) + " is now " + inputName(input));
    else
        say(inputName(input) + " is already used by " + Settings::actionCaption(holder));
    showBindings();
}

void OptionsState::capture(const Settings::PadBinding& input)
{
    const Settings::Action action = capturing;
    stopCapture();
    const std::string name = "pad " + GamepadDriving::inputName(input);
    Settings::Action holder = Settings::ACTION_COUNT;
    if (Settings::current().bindPad(action, input, &holder))
        say(std::string(Settings::actionCaption(action)) + " is now " + name);
    else if (holder == Settings::ACTION_COUNT)
        say(std::string(Settings::actionCaption(action)) + " takes no pad input; " + name + " not bound");
    else
        say(name + " is already used by " + Settings::actionCaption(holder));
    showBindings();
}

void OptionsState::keyPressed(const OIS::KeyEvent& event)
{
    // Outside a capture, presses do nothing here.
    if (capturing == Settings::ACTION_COUNT)
        return;
    // The capturing key is remembered so that its release is swallowed too.
    swallow = event.key;
    // Escape cancels and keeps the old binding. Its release is then swallowed, so the same
    // keystroke does not also close the screen.
    if (event.key == OIS::KC_ESCAPE)
    {
        stopCapture();
        say("Not changed");
        showBindings();
        return;
    }
    capture(Settings::Binding::key(event.key));
}

void OptionsState::keyReleased(const OIS::KeyEvent& event)
{
    if (swallow != OIS::KC_UNASSIGNED && event.key == swallow)
    {
        swallow = OIS::KC_UNASSIGNED;
        return;
    }
    // Outside a capture, releasing Escape closes the screen.
    if (capturing == Settings::ACTION_COUNT && event.key == OIS::KC_ESCAPE)
        popState();
}

void OptionsState::mouseMoved(const OIS::MouseEvent& event)
{
    TrayInput::mouseMoved(trayManager, event);
}

void OptionsState::mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    if (capturing != Settings::ACTION_COUNT)
    {
        // During a capture the pressed button becomes the binding and the trays never see the
        // press; swallowButton keeps its release from them as well.
        swallowButton = true;
        capture(Settings::Binding::mouse(id));
        return;
    }
    TrayInput::mousePressed(trayManager, event, id);
}

void OptionsState::mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    if (swallowButton)
    {
        swallowButton = false;
        return;
    }
    TrayInput::mouseReleased(trayManager, event, id);
}

void OptionsState::buttonHit(Button* button)
{
    const Ogre::String& name = button->getName();
    if (name == "OptionsBack")
        popState();
    else if (name == "OptionsReset")
    {
        // Any capture in progress ends, since the bindings it would change have just been
        // replaced.
        Settings::current().resetControls();
        stopCapture();
        showBindings();
        say("Controls reset to defaults");
    }
    else
        for (int i = 0; i < Settings::ACTION_COUNT; ++i)
            if (name == bindName(i))
            {
                capturing = static_cast<Settings::Action>(i);
                // The pad capture starts with the current dead zone.
                padCapture.begin(Settings::current().gamepad.deadZone);
                showBindings();
                // The button still shows the pad input that a cancel keeps.
                const std::string caption = Settings::actionCaption(capturing);
                const std::string key = inputName(Settings::current().binding(capturing));
                say(Settings::takesPadInput(capturing)
                        ? "Press an input for " + caption + " (Escape or pad Back keeps " + key + ")"
                        : "Press a key or mouse button for " + caption + " (Escape keeps " + key + ")");
            }
}

// Stores the slider's value in the settings, rounded to the slider's step so stored values stay on
// that grid, and sets the shown caption for the three fractional sliders. For example, a dead zone
// at 0.15 is stored as 0.15 and shown as "15%".
void OptionsState::sliderMoved(Slider* slider)
{
    Settings& settings = Settings::current();
    const Ogre::String& name = slider->getName();
    const double value = slider->getValue();
    for (const VolumeSlider& volume : VOLUMES)
        if (name == volume.name)
        {
            // Volumes are stored as whole percentages and applied to the sound at once.
            settings.sound.*volume.percent = static_cast<int>(std::lround(value));
            applySound(settings.sound);
            return;
        }
    if (name == "OptionsMouseSensitivity")
    {
        settings.mouse.sensitivity = std::round(value * 10.0) / 10.0;
        slider->setValueCaption(decimal(settings.mouse.sensitivity, 1) + "x");
    }
    else if (name == "OptionsDeadZone")
    {
        settings.gamepad.deadZone = std::round(value * 20.0) / 20.0;
        slider->setValueCaption(decimal(settings.gamepad.deadZone * 100.0, 0) + "%");
    }
    else if (name == "OptionsPadSensitivity")
    {
        settings.gamepad.sensitivity = std::round(value * 5.0) / 5.0;
        slider->setValueCaption(decimal(settings.gamepad.sensitivity, 1) + "x");
    }
    else if (name == "OptionsChaseView")
        settings.display.chaseView = static_cast<int>(std::lround(value)) - 1;
}

void OptionsState::checkBoxToggled(CheckBox* box)
{
    Settings& settings = Settings::current();
    if (box->getName() == "OptionsInvert")
        settings.mouse.invertVertical = box->isChecked();
    else if (box->getName() == "OptionsFrameStats")
        settings.display.frameStats = box->isChecked();
}

void OptionsState::padDirection(int direction)
{
    TrayInput::padStep(trayManager, direction);
}

void OptionsState::padButton(int button, bool pressed)
{
    if (capturing != Settings::ACTION_COUNT)
    {
        // During a capture only presses count, and the release of the pressed button is dropped
        // later.
        if (!pressed)
            return;
        swallowPad = button;
        // Pad Back cancels the capture and keeps the old binding, as Escape does.
        if (button == PAD_BACK)
        {
            stopCapture();
            say("Not changed");
            showBindings();
        }
        else
            capture(Settings::PadBinding::button(button));
        return;
    }
    // The release of the button that ended a capture is dropped once, so it does not also click
    // through the trays.
    if (!pressed && button == swallowPad)
    {
        swallowPad = -1;
        return;
    }
    // Acts on the release of A only.
    if (button == TrayInput::PAD_A && !pressed)
        TrayInput::padClick(trayManager);
}

void OptionsState::padAxisMoved(int axis, int value)
{
    // Axis movements always reach the pad capture, even when no capture is running. They only bind
    // when a capture is running and the pad capture reports an input.
    const Settings::PadBinding input = padCapture.axisMoved(axis, value);
    if (capturing != Settings::ACTION_COUNT && input.kind != Settings::PadBinding::NONE)
        capture(input);
}
