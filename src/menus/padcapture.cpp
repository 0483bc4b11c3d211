/*
 * Turns raw gamepad axis readings into a binding while the player is choosing a control. begin()
 * takes a snapshot of every axis value seen so far as the rest positions. Each later axisMoved()
 * call compares the new reading with that axis's rest value. It reports a trigger, or a stick
 * pushed one way, only once the travel is large enough.
 */
#include "menus/padcapture.h"

#include "racescreen/gamepaddriving.h"

#include <algorithm>

namespace
{
    // Also the line between a centred axis and one resting near either end. Rest values above it
    // count as high, and below its negative as low.
    const int QUARTER = (GamepadDriving::AXIS_HIGHEST + 1) / 2;   // a quarter of an axis's whole range
}

void PadCapture::begin(double deadZone)
{
    capturing = true;
    // Stick travel needed, as a share of each side's range. It never goes below half. Example:
    // dead zone 0.2 gives max(0.5, 0.6) = 0.6, so a push must pass 60% of that side.
    stickMark = std::max(0.5, (1.0 + deadZone) / 2.0);
    // Rest values come from the last readings seen before capture began.
    rest = known;
}

Settings::PadBinding PadCapture::axisMoved(int axis, int value)
{
    // Readings are kept even when not capturing, so that the next begin() has rest values.
    known[axis] = value;
    if (!capturing)
        return Settings::PadBinding();
    const auto found = rest.find(axis);
    if (found == rest.end())
    {
        // The first reading of an axis unseen before capture becomes its rest value, and binds
        // nothing.
        rest[axis] = value;
        return Settings::PadBinding();
    }
    int& from = found->second;
    if (from > QUARTER)
    {
        // A rest value above QUARTER follows the axis as it moves, so an axis resting high never
        // binds.
        from = value;
        return Settings::PadBinding();
    }
    if (from < -QUARTER)
        return value > QUARTER ? Settings::PadBinding::trigger(axis) : Settings::PadBinding();
    const double plus = stickMark * GamepadDriving::AXIS_HIGHEST;
    const double minus = stickMark * -static_cast<double>(GamepadDriving::AXIS_LOWEST);
    // A centred axis needs both an absolute position and a travel from rest past the mark.
    if (value > plus && value - from > plus)
        return Settings::PadBinding::axisPlus(axis);
    if (value < -minus && from - value > minus)
        return Settings::PadBinding::axisMinus(axis);
    return Settings::PadBinding();
}
