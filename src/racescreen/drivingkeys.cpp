/*
 * Tracks which driving actions are held, as bits of a DriveInput fed by bound inputs. use copies
 * each action's binding from the settings and releases everything; press and release then set or
 * clear the bit whose binding matches the input.
 */
#include "racescreen/drivingkeys.h"

namespace
{
    // The action of each DriveInput bit, lowest bit first.
    const Settings::Action ACTION_OF_BIT[] = {
        Settings::ACCELERATE, Settings::BRAKE, Settings::STEER_LEFT, Settings::STEER_RIGHT,
        Settings::HANDBRAKE,  Settings::BOOST,
    };
}

DrivingKeys::DrivingKeys()
{
    use(Settings());
}

// Looks only at the default key bindings, not those passed to use, and returns the action's bit or
// 0.
unsigned char DrivingKeys::bitOf(OIS::KeyCode key)
{
    for (int bit = 0; bit < BITS; ++bit)
        if (Settings::defaultBinding(ACTION_OF_BIT[bit]) == Settings::Binding::key(key))
            return static_cast<unsigned char>(1 << bit);
    return 0;
}

void DrivingKeys::use(const Settings& settings)
{
    for (int bit = 0; bit < BITS; ++bit)
        bound[bit] = settings.binding(ACTION_OF_BIT[bit]);
    releaseAll();
}

unsigned char DrivingKeys::bitFor(const Settings::Binding& input) const
{
    // An unbound input is rejected first, so it can never match an action that is also unbound.
    if (input.device == Settings::Binding::NONE)
        return 0;
    for (int bit = 0; bit < BITS; ++bit)
        if (bound[bit] == input)
            return static_cast<unsigned char>(1 << bit);
    return 0;
}

bool DrivingKeys::press(const Settings::Binding& input)
{
    const unsigned char bit = bitFor(input);
    // The result tells whether the input drives; an unknown input leaves the bits unchanged.
    held.keys |= bit;
    return bit != 0;
}

bool DrivingKeys::release(const Settings::Binding& input)
{
    const unsigned char bit = bitFor(input);
    held.keys &= static_cast<unsigned char>(~bit);
    return bit != 0;
}
