// GamepadDriving: a gamepad's side of the player's driving, as OIS reports
// the pad's axes and buttons, read through the pad layout of the settings
// (Settings::padBinding). What each kind of input gives an action:
//   steering     one way of an axis or a trigger: nothing inside the dead
//                zone, full lock at the end of the travel, the travel between
//                raised to the power 1/sensitivity; a button: full lock
//   accelerator  a trigger: 0 at rest to the whole amount pressed home; one
//   and brake    way of an axis: the travel past the dead zone; a button: the
//                whole amount
//   the others   pressed while a button is down or an axis is past half its
//                travel (hand-brake and boost drive the car, the rest are the
//                race's: fire, views, pause, ...)
// A trigger rests at the axis's lowest value and counts from there. An axis
// that has sent nothing yet asks for nothing, so a pad that reports 0 for an
// untouched trigger does not drive the car. The race screen owns one.
#pragma once

#include "core/settings.h"
#include "race/driveinput.h"

#include <map>
#include <string>
#include <vector>

class GamepadDriving
{
public:
    // The default layout's axes (Linux's numbering of an XInput-style pad).
    static const int STEER_AXIS    = 0;
    static const int BRAKE_AXIS    = 2;
    static const int THROTTLE_AXIS = 5;
    static const int AXIS_LOWEST   = -32768;   // OIS's axis range
    static const int AXIS_HIGHEST  = 32767;

    // How the options screen names a pad input: "right trigger", "A",
    // "left stick left", "button 12", "axis 7 +"; "(none)" for no input.
    static std::string inputName(const Settings::PadBinding& input);

    GamepadDriving();

    // Takes the dead zone, the sensitivity and the pad layout, and lets
    // everything go.
    void use(const Settings& settings);

    // An axis moved to `value`: true when it drives the car.
    bool axisMoved(int axis, int value);
    // A button pressed or let go: true when it drives the car (any of the
    // driving actions).
    bool button(int button, bool pressed);
    // Forgets every axis and button: nothing is asked for until they report again.
    void releaseAll();

    // The race action a button is bound to (ACTION_COUNT for none).
    Settings::Action actionOf(int button) const;
    // A race action that is not driving, pressed (true) or let go by an axis.
    struct Press
    {
        Settings::Action action;
        bool             pressed;
    };
    // What the last axisMoved() pressed or let go, in the layout's order.
    const std::vector<Press>& axisPresses() const { return presses; }

    // The stick, triggers and driving buttons as a DriveInput (amounts and key bits).
    const DriveInput& input() const { return held; }

    // The steering amount for a stick at `value`: 0 inside the dead zone
    // (a fraction of the travel), full lock at the end of the travel, the
    // travel between raised to the power 1/sensitivity.
    static signed char steerFor(int value, double deadZone, double sensitivity);
    // The pedal amount for a trigger at `value`, 0 at rest to FULL_PEDAL pressed home.
    static unsigned char pedalFor(int value);

private:
    static bool drives(Settings::Action action);
    // How far `input` is pushed now, 0..1 (0 when it has not reported).
    double travelOf(const Settings::PadBinding& input) const;
    int    steerStepsOf(Settings::Action action) const;   // 0 .. FULL_STEER
    int    pedalOf(Settings::Action action) const;        // 0 .. FULL_PEDAL
    void   drive();                                       // held from the inputs as they are

    double                 deadZone    = 0.15;
    double                 sensitivity = 1.0;
    Settings::PadBinding   layout[Settings::ACTION_COUNT];   // indexed by Settings::Action
    std::map<int, int>     axes;                             // the value each axis last reported
    std::vector<bool>      buttons;                          // held, by button number
    bool                   down[Settings::ACTION_COUNT] = {};   // race actions held by an axis
    std::vector<Press>     presses;                          // the last axisMoved()'s
    DriveInput             held;                             // what the pad asks for now
};
