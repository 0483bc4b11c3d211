// PadCapture: which pad input the player means while the options screen
// waits for one. A pad's axes are noisy: sticks wobble round their centre,
// and some pads report a trigger only once it moves, from its lowest value.
// A capture that took the first axis past a mark would bind a wobble, or a
// trigger resting at -32768, and close at once. So an axis binds only when
// it is moved well away from where it rests:
//   - its rest is the value it last reported before the capture began; an
//     axis not heard from before is at rest at its first report, which
//     never binds;
//   - resting in the middle, it is a stick: one way of it binds once pushed
//     past half its travel that way, and past halfway from the dead zone's
//     edge to the end, and that far from its rest;
//   - resting in its lowest quarter, it is a trigger: it binds as a trigger
//     once pressed three quarters in;
//   - resting in its top quarter, it binds nothing: its rest follows it
//     until it has come back down.
// A button binds on its press (the options screen decides which buttons
// cancel). The options screen owns one and tells it every axis it hears.
#pragma once

#include "core/settings.h"

#include <map>

class PadCapture
{
public:
    // A capture begins, for a pad whose steering dead zone is `deadZone`.
    void begin(double deadZone);
    void end() { capturing = false; }
    bool isCapturing() const { return capturing; }

    // An axis reported `value`: the input it binds, or a NONE binding (always
    // outside a capture).
    Settings::PadBinding axisMoved(int axis, int value);

private:
    bool               capturing = false;
    double             stickMark = 0.5;   // fraction of one way's travel a stick must pass
    std::map<int, int> known;             // the value each axis last reported
    std::map<int, int> rest;              // where each axis rests in this capture
};
