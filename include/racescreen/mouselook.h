// MouseLook: the player's mouse settings applied to the mouse's motion
// before it turns a camera: counts times the look sensitivity, the vertical
// turned over when inverted. Fractions of a count are carried to the next
// motion, so a slow sensitivity turns slowly instead of not at all. The race
// screen owns one; what it gives is what the chase camera turns by and what
// a replay records.
#pragma once

#include "core/settings.h"

class MouseLook
{
public:
    void use(const Settings::Mouse& settings);

    // The counts to turn by for a motion of (`dx`, `dy`) counts.
    void look(int dx, int dy, int& turnX, int& turnY);

private:
    double sensitivity = 1.0;     // times the counts
    bool   invert      = false;   // vertical turned over
    double carryX      = 0.0;     // fractions of a count not turned yet
    double carryY      = 0.0;
};
