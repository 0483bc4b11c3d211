// DrivingKeys: the keyboard's side of the player's driving. W, S, A, D,
// Space and Left Shift held or not, as the DriveInput the race world hands
// to the player's car. The race screen owns one per race; the tests press
// keys through it as the race forwards them.
#pragma once

#include <OIS/OISKeyboard.h>

#include "race/driveinput.h"

class DrivingKeys
{
public:
    // The DriveInput bit of a driving key; 0 for any other key.
    static unsigned char bitOf(OIS::KeyCode key);

    // True when `key` is a driving key (its bit is now held or let go).
    bool press(OIS::KeyCode key);
    bool release(OIS::KeyCode key);
    void releaseAll() { held = DriveInput(); }

    const DriveInput& input() const { return held; }

private:
    DriveInput held;   // the driving keys held now
};
