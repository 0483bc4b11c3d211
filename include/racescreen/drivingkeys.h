// DrivingKeys: the keyboard's (and mouse buttons') side of the player's
// driving. The inputs bound to accelerate, brake, steer left and right,
// hand-brake and boost held or not, as the DriveInput the race world hands
// to the player's car. W, S, A, D, Space and Left Shift until use() gives
// the player's bindings. The race screen owns one per race; the tests press
// keys through it as the race forwards them.
#pragma once

#include <OIS/OISKeyboard.h>

#include "core/settings.h"
#include "race/driveinput.h"

class DrivingKeys
{
public:
    DrivingKeys();

    // The DriveInput bit of a default driving key; 0 for any other key.
    static unsigned char bitOf(OIS::KeyCode key);

    // Drives with the bindings of `settings` from now on (all released).
    void use(const Settings& settings);

    // True when `input` is a driving input (its bit is now held or let go).
    bool press(const Settings::Binding& input);
    bool release(const Settings::Binding& input);
    bool press(OIS::KeyCode key) { return press(Settings::Binding::key(key)); }
    bool release(OIS::KeyCode key) { return release(Settings::Binding::key(key)); }
    void releaseAll() { held = DriveInput(); }

    const DriveInput& input() const { return held; }

private:
    static const int BITS = 6;   // the DriveInput key bits, lowest first

    unsigned char bitFor(const Settings::Binding& input) const;

    Settings::Binding bound[BITS];   // the input of each bit
    DriveInput        held;          // the driving keys held now
};
