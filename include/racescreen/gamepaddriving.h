// GamepadDriving: a gamepad's side of the player's driving, as OIS reports
// the pad's axes and buttons. The layout is the one racing games use, as
// Linux's joystick driver numbers an XInput-style pad:
//   left stick (axis 0)     steers, past the dead zone, along the sensitivity curve
//   right trigger (axis 5)  accelerates, left trigger (axis 2) brakes and reverses
//   A (button 0) fires, B (1) hand-brake, X (2) boost, Y (3) next chase view,
//   Start (7) pause
// A trigger rests at the axis's lowest value and counts from there; an axis
// that has sent nothing yet asks for nothing, so a pad that reports 0 for an
// untouched trigger does not drive the car. The race screen owns one.
#pragma once

#include "core/settings.h"
#include "race/driveinput.h"

class GamepadDriving
{
public:
    static const int STEER_AXIS    = 0;
    static const int BRAKE_AXIS    = 2;
    static const int THROTTLE_AXIS = 5;
    static const int AXIS_LOWEST   = -32768;   // OIS's axis range
    static const int AXIS_HIGHEST  = 32767;

    // The race actions of the pad's buttons; ACTION_COUNT for a button that has none.
    static Settings::Action actionOf(int button);
    // What drives `action` on the pad ("right trigger", "A"); "" when nothing does.
    static const char* padInputOf(Settings::Action action);

    void use(const Settings::Gamepad& settings);

    // An axis moved to `value`: true when it is a driving axis.
    bool axisMoved(int axis, int value);
    // A button pressed or let go: true when it drives (hand-brake, boost).
    bool button(int button, bool pressed);
    void releaseAll();

    // The stick, triggers and driving buttons as a DriveInput (amounts and key bits).
    const DriveInput& input() const { return held; }

    // The steering amount for a stick at `value`: 0 inside the dead zone
    // (a fraction of the travel), full lock at the end of the travel, the
    // travel between raised to the power 1/sensitivity.
    static signed char steerFor(int value, double deadZone, double sensitivity);
    // The pedal amount for a trigger at `value`, 0 at rest to FULL_PEDAL pressed home.
    static unsigned char pedalFor(int value);

private:
    double     deadZone    = 0.15;
    double     sensitivity = 1.0;
    DriveInput held;   // what the pad asks for now
};
