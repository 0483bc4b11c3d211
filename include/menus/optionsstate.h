// OptionsState: the player's options, pushed over the main menu or the
// pause menu from their "Options" button. It puts the screen below away
// (every widget of every tray to the null tray, the tray listener noted)
// and brings it back as it was when it is popped.
//
//   left tray    volumes (heard at once while a slider moves), mouse look
//   centre tray  gamepad steering, what a race starts with
//   right tray   one button a race action, with its key and its pad input:
//                click it, then press the key or mouse button for it, or the
//                pad button, stick way or trigger (PadCapture says when an
//                axis counts); Escape or the pad's Back cancels; an input
//                another action has is refused, naming that action
//   bottom tray  "Reset to defaults", "Back"
//   top tray     the last message
//
// Every change goes into Settings::current() at once; leaving (Back or
// Escape) saves the settings file. Singleton owned by the game manager.
#pragma once

#include "core/gamestate.h"
#include "core/settings.h"
#include "core/singleton.h"
#include "menus/padcapture.h"

#include <OgreTrays.h>

#include <string>
#include <utility>
#include <vector>

class OptionsState : public Singleton<OptionsState>, public GameState, public OgreBites::TrayListener
{
public:
    ~OptionsState() override;

    void enter() override;
    void exit() override;
    void pause() override {}
    void resume() override {}
    void update(unsigned long elapsedMilliseconds) override {}

    void keyPressed(const OIS::KeyEvent& event) override;
    void keyReleased(const OIS::KeyEvent& event) override;
    void mouseMoved(const OIS::MouseEvent& event) override;
    void mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;
    void mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID id) override;
    // A gamepad: the d-pad goes from button to button, A clicks.
    void padDirection(int direction) override;
    void padButton(int button, bool pressed) override;
    // While an action waits for its input, a stick or trigger may bind.
    void padAxisMoved(int axis, int value) override;
    static const int PAD_BACK = 6;   // the pad's button that cancels a capture

    void buttonHit(OgreBites::Button* button) override;
    void sliderMoved(OgreBites::Slider* slider) override;
    void checkBoxToggled(OgreBites::CheckBox* box) override;

    bool animates() const override { return false; }

    // Gives the sound manager of this pass (if any) the volumes of `sound`.
    static void applySound(const Settings::Sound& sound);
    // "W", "Left mouse", "(none)": how the screen names an input.
    static std::string inputName(const Settings::Binding& input);

    // The action waiting for its input, or ACTION_COUNT.
    Settings::Action getCapturing() const { return capturing; }
    const std::string& getMessage() const { return message; }

private:
    OptionsState();
    friend class Singleton<OptionsState>;

    void showBindings();
    void say(const std::string& text);
    void capture(const Settings::Binding& input);      // the key or mouse button for the waiting action
    void capture(const Settings::PadBinding& input);   // the pad input for it
    void stopCapture();

    OgreBites::TrayManager*  trayManager = nullptr;   // shared trays; owned by the game manager
    OgreBites::TrayListener* below       = nullptr;   // the listener of the screen below; not owned
    bool                     cursorShown = false;     // the cursor as the screen below had it
    std::vector<std::pair<OgreBites::Widget*, OgreBites::TrayLocation>> hidden;   // the screen below's widgets, in order; owned by the trays
    std::vector<std::string> made;                     // names of this screen's widgets
    Settings::Action         capturing   = Settings::ACTION_COUNT;
    OIS::KeyCode             swallow     = OIS::KC_UNASSIGNED;   // a key whose release belongs to a capture
    bool                     swallowButton = false;   // the mouse release of a captured button
    int                      swallowPad  = -1;        // a pad button whose release belongs to a capture
    PadCapture               padCapture;              // picks the pad input meant, from the axes' rests
    std::string              message;                 // shown in the top tray
};
