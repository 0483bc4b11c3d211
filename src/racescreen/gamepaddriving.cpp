#include "racescreen/gamepaddriving.h"

#include <algorithm>
#include <cmath>

namespace
{
    struct ButtonAction
    {
        int              button;
        Settings::Action action;
        const char*      name;     // the button as the pad shows it
    };
    const ButtonAction BUTTONS[] = {
        {0, Settings::FIRE, "A"}, {1, Settings::HANDBRAKE, "B"}, {2, Settings::BOOST, "X"},
        {3, Settings::NEXT_VIEW, "Y"}, {7, Settings::PAUSE, "Start"},
    };
}

Settings::Action GamepadDriving::actionOf(int button)
{
    for (const ButtonAction& entry : BUTTONS)
        if (entry.button == button)
            return entry.action;
    return Settings::ACTION_COUNT;
}

const char* GamepadDriving::padInputOf(Settings::Action action)
{
    switch (action)
    {
    case Settings::ACCELERATE:  return "right trigger";
    case Settings::BRAKE:       return "left trigger";
    case Settings::STEER_LEFT:  return "left stick";
    case Settings::STEER_RIGHT: return "left stick";
    default:
        for (const ButtonAction& entry : BUTTONS)
            if (entry.action == action)
                return entry.name;
        return "";
    }
}

void GamepadDriving::use(const Settings::Gamepad& settings)
{
    deadZone = settings.deadZone;
    sensitivity = settings.sensitivity;
    releaseAll();
}

void GamepadDriving::releaseAll()
{
    held = DriveInput();
}

signed char GamepadDriving::steerFor(int value, double deadZone, double sensitivity)
{
    const double travel = value < 0 ? -static_cast<double>(value) / -static_cast<double>(AXIS_LOWEST)
                                    : static_cast<double>(value) / AXIS_HIGHEST;
    if (travel <= deadZone || deadZone >= 1.0)
        return 0;
    const double past = std::min(1.0, (travel - deadZone) / (1.0 - deadZone));
    const double amount = std::pow(past, 1.0 / std::max(0.01, sensitivity));
    // At least one step once past the dead zone, so the smallest push steers.
    const int steps = std::max(1, static_cast<int>(std::lround(amount * DriveInput::FULL_STEER)));
    return static_cast<signed char>(value < 0 ? -steps : steps);
}

unsigned char GamepadDriving::pedalFor(int value)
{
    const double pressed = (static_cast<double>(value) - AXIS_LOWEST) / (static_cast<double>(AXIS_HIGHEST) - AXIS_LOWEST);
    return static_cast<unsigned char>(std::lround(std::clamp(pressed, 0.0, 1.0) * DriveInput::FULL_PEDAL));
}

bool GamepadDriving::axisMoved(int axis, int value)
{
    switch (axis)
    {
    case STEER_AXIS:
        held.steer = steerFor(value, deadZone, sensitivity);
        return true;
    case THROTTLE_AXIS:
        held.throttle = pedalFor(value);
        return true;
    case BRAKE_AXIS:
        held.brake = pedalFor(value);
        return true;
    default:
        return false;
    }
}

bool GamepadDriving::button(int button, bool pressed)
{
    switch (actionOf(button))
    {
    case Settings::HANDBRAKE:
        held.set(DriveInput::HANDBRAKE, pressed);
        return true;
    case Settings::BOOST:
        held.set(DriveInput::BOOST, pressed);
        return true;
    default:
        return false;
    }
}
