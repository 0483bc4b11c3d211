/*
 * Turns gamepad buttons and axes into a held DriveInput for steering, pedals, handbrake and boost,
 * and into press/release events for the other actions. It stores the last value of each axis and
 * button. Each event that touches a driving binding makes drive rebuild the whole DriveInput from
 * that stored state. Axis events bound to other actions become edge events in presses when they
 * cross half travel. use reloads bindings, dead zone and sensitivity and releases everything, so
 * no held state survives a rebinding.
 */
#include "racescreen/gamepaddriving.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
    using Pad = Settings::PadBinding;

    // An axis held past this much of its travel presses the action it is bound to.
    const double PRESS_TRAVEL = 0.5;

    // The pad's own names, by Linux's numbering of an XInput-style pad.
    const char* const BUTTON_NAMES[] = {"A", "B", "X", "Y", "LB", "RB", "Back", "Start", "Guide",
                                        "left stick press", "right stick press"};
    struct AxisName
    {
        int         axis;
        const char* name;
        const char* minus;   // the way to the axis's lowest value; null for a trigger
        const char* plus;
    };
    // Sticks name both ways of an axis and triggers only the axis; inputName matches a trigger
    // binding only to a trigger entry and a stick binding only to a stick entry.
    const AxisName AXIS_NAMES[] = {
        {0, "left stick", "left", "right"}, {1, "left stick", "up", "down"},   {2, "left trigger", nullptr, nullptr},
        {3, "right stick", "left", "right"}, {4, "right stick", "up", "down"}, {5, "right trigger", nullptr, nullptr},
    };

    // Steering steps for a travel of 0..1 along one way of an axis.
    int steerSteps(double travel, double deadZone, double sensitivity)
    {
        // Travel inside the dead zone gives no steering, and a dead zone of 1 or more turns
        // steering off instead of dividing by zero.
        if (travel <= deadZone || deadZone >= 1.0)
            return 0;
        // Rescales what lies past the dead zone to 0..1 and bends it by sensitivity: with dead
        // zone 0.2 and travel 0.6, past is 0.5; sensitivity 1 keeps 0.5, sensitivity 2 gives
        // 0.5^(1/2) ≈ 0.71. Sensitivity is floored at 0.01.
        const double past = std::min(1.0, (travel - deadZone) / (1.0 - deadZone));
        const double amount = std::pow(past, 1.0 / std::max(0.01, sensitivity));
        // At least one step once past the dead zone, so the smallest push steers.
        return std::max(1, static_cast<int>(std::lround(amount * DriveInput::FULL_STEER)));
    }
}

std::string GamepadDriving::inputName(const Settings::PadBinding& input)
{
    // Buttons and axes the tables do not cover get numbered names, e.g. "button 12" or "axis 7 +".
    const std::string number = std::to_string(input.index);
    if (input.kind == Pad::BUTTON)
        return input.index >= 0 && input.index < static_cast<int>(std::size(BUTTON_NAMES)) ? BUTTON_NAMES[input.index]
                                                                                          : "button " + number;
    // A binding that is neither a button nor an axis reads "(none)".
    if (!input.isAxis())
        return "(none)";
    for (const AxisName& axis : AXIS_NAMES)
        if (axis.axis == input.index)
        {
            if (input.kind == Pad::TRIGGER && !axis.minus)
                return axis.name;
            if (input.kind != Pad::TRIGGER && axis.minus)
                return std::string(axis.name) + " " + (input.kind == Pad::AXIS_MINUS ? axis.minus : axis.plus);
        }
    switch (input.kind)
    {
    case Pad::AXIS_MINUS: return "axis " + number + " -";
    case Pad::AXIS_PLUS:  return "axis " + number + " +";
    default:              return "axis " + number + " trigger";
    }
}

GamepadDriving::GamepadDriving()
{
    // Starts from the default pad layout, which use later replaces with the settings' layout.
    for (int i = 0; i < Settings::ACTION_COUNT; ++i)
        layout[i] = Settings::defaultPadBinding(static_cast<Settings::Action>(i));
    releaseAll();
}

void GamepadDriving::use(const Settings& settings)
{
    deadZone = settings.gamepad.deadZone;
    sensitivity = settings.gamepad.sensitivity;
    for (int i = 0; i < Settings::ACTION_COUNT; ++i)
        layout[i] = settings.padBinding(static_cast<Settings::Action>(i));
    releaseAll();
}

void GamepadDriving::releaseAll()
{
    axes.clear();
    buttons.assign(Settings::PAD_BUTTONS, false);
    std::fill(std::begin(down), std::end(down), false);
    presses.clear();
    held = DriveInput();
}

signed char GamepadDriving::steerFor(int value, double deadZone, double sensitivity)
{
    // Each side is scaled by its own end of the range, so full left and full right both reach
    // travel 1 even when the two ends differ in size.
    const double travel = value < 0 ? -static_cast<double>(value) / -static_cast<double>(AXIS_LOWEST)
                                    : static_cast<double>(value) / AXIS_HIGHEST;
    const int steps = steerSteps(travel, deadZone, sensitivity);
    return static_cast<signed char>(value < 0 ? -steps : steps);
}

unsigned char GamepadDriving::pedalFor(int value)
{
    // Maps the whole axis range onto the pedal: the lowest value is released, the highest fully
    // pressed and the middle half pressed.
    const double pressed = (static_cast<double>(value) - AXIS_LOWEST) / (static_cast<double>(AXIS_HIGHEST) - AXIS_LOWEST);
    return static_cast<unsigned char>(std::lround(std::clamp(pressed, 0.0, 1.0) * DriveInput::FULL_PEDAL));
}

bool GamepadDriving::drives(Settings::Action action)
{
    // Only these six actions feed the held DriveInput; any other action bound to an axis becomes a
    // press event instead.
    switch (action)
    {
    case Settings::ACCELERATE:
    case Settings::BRAKE:
    case Settings::STEER_LEFT:
    case Settings::STEER_RIGHT:
    case Settings::HANDBRAKE:
    case Settings::BOOST:
        return true;
    default:
        return false;
    }
}

double GamepadDriving::travelOf(const Settings::PadBinding& input) const
{
    // A button reads as full travel or none; an index past the stored buttons reads as released.
    if (input.kind == Pad::BUTTON)
        return input.index >= 0 && input.index < static_cast<int>(buttons.size()) && buttons[input.index] ? 1.0 : 0.0;
    if (!input.isAxis())
        return 0.0;
    // An axis not moved since the last release reads as resting.
    const auto found = axes.find(input.index);
    if (found == axes.end())
        return 0.0;
    const double value = found->second;
    switch (input.kind)
    {
    // The minus way turns negative values into positive travel; values on the other side clamp to
    // 0.
    case Pad::AXIS_MINUS: return std::max(0.0, -value / -static_cast<double>(AXIS_LOWEST));
    case Pad::AXIS_PLUS:  return std::max(0.0, value / AXIS_HIGHEST);
    // A trigger uses the whole range, as pedalFor does.
    default:
        return std::clamp((value - AXIS_LOWEST) / (static_cast<double>(AXIS_HIGHEST) - AXIS_LOWEST), 0.0, 1.0);
    }
}

int GamepadDriving::steerStepsOf(Settings::Action action) const
{
    const Pad& input = layout[action];
    if (input.kind == Pad::BUTTON)
        return travelOf(input) > 0 ? DriveInput::FULL_STEER : 0;
    return steerSteps(travelOf(input), deadZone, sensitivity);
}

int GamepadDriving::pedalOf(Settings::Action action) const
{
    const Pad& input = layout[action];
    const double travel = travelOf(input);
    if (input.kind == Pad::AXIS_MINUS || input.kind == Pad::AXIS_PLUS)
    {
        // A stick's way rests at its centre: the dead zone keeps its wobble off the pedal.
        if (travel <= deadZone || deadZone >= 1.0)
            return 0;
        return static_cast<int>(std::lround(std::min(1.0, (travel - deadZone) / (1.0 - deadZone)) * DriveInput::FULL_PEDAL));
    }
    // Triggers and buttons rest at the low end, so they map straight to the pedal with no dead
    // zone.
    return static_cast<int>(std::lround(travel * DriveInput::FULL_PEDAL));
}

void GamepadDriving::drive()
{
    // Opposite ways cancel: right minus left, clamped, so holding both fully steers straight.
    const int steer = steerStepsOf(Settings::STEER_RIGHT) - steerStepsOf(Settings::STEER_LEFT);
    held.steer = static_cast<signed char>(std::clamp(steer, -DriveInput::FULL_STEER, DriveInput::FULL_STEER));
    held.throttle = static_cast<unsigned char>(pedalOf(Settings::ACCELERATE));
    held.brake = static_cast<unsigned char>(pedalOf(Settings::BRAKE));
    // Handbrake and boost are on or off, switched past half travel.
    held.set(DriveInput::HANDBRAKE, travelOf(layout[Settings::HANDBRAKE]) > PRESS_TRAVEL);
    held.set(DriveInput::BOOST, travelOf(layout[Settings::BOOST]) > PRESS_TRAVEL);
}

bool GamepadDriving::axisMoved(int axis, int value)
{
    // presses holds only the changes from this one event, so it must be read before the next
    // event.
    presses.clear();
    axes[axis] = value;
    bool driving = false;
    for (int i = 0; i < Settings::ACTION_COUNT; ++i)
    {
        const auto action = static_cast<Settings::Action>(i);
        if (!layout[i].isAxis() || layout[i].index != axis)
            continue;
        if (drives(action))
        {
            driving = true;
            continue;
        }
        // down remembers each action's last state, so a press is reported once as the axis crosses
        // half travel and a release once as it falls back.
        const bool pressed = travelOf(layout[i]) > PRESS_TRAVEL;
        if (pressed != down[i])
        {
            down[i] = pressed;
            presses.push_back({action, pressed});
        }
    }
    if (driving)
        drive();
    // Returns true when the axis feeds driving, meaning held was just rebuilt.
    return driving;
}

bool GamepadDriving::button(int button, bool pressed)
{
    // Out-of-range buttons are ignored and not stored.
    if (button < 0 || button >= Settings::PAD_BUTTONS)
        return false;
    buttons[button] = pressed;
    // A non-driving button is stored but reported as false; actionOf finds its action.
    for (int i = 0; i < Settings::ACTION_COUNT; ++i)
        if (layout[i] == Pad::button(button) && drives(static_cast<Settings::Action>(i)))
        {
            drive();
            return true;
        }
    return false;
}

Settings::Action GamepadDriving::actionOf(int button) const
{
    for (int i = 0; i < Settings::ACTION_COUNT; ++i)
        if (layout[i] == Pad::button(button))
            return static_cast<Settings::Action>(i);
    // ACTION_COUNT means the button has no action; if several actions share the button, the first
    // wins.
    return Settings::ACTION_COUNT;
}
