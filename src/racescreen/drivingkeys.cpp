#include "racescreen/drivingkeys.h"

unsigned char DrivingKeys::bitOf(OIS::KeyCode key)
{
    switch (key)
    {
    case OIS::KC_W:      return DriveInput::ACCELERATE;
    case OIS::KC_S:      return DriveInput::BRAKE;
    case OIS::KC_A:      return DriveInput::LEFT;
    case OIS::KC_D:      return DriveInput::RIGHT;
    case OIS::KC_SPACE:  return DriveInput::HANDBRAKE;
    case OIS::KC_LSHIFT: return DriveInput::BOOST;
    default:             return 0;
    }
}

bool DrivingKeys::press(OIS::KeyCode key)
{
    const unsigned char bit = bitOf(key);
    held.keys |= bit;
    return bit != 0;
}

bool DrivingKeys::release(OIS::KeyCode key)
{
    const unsigned char bit = bitOf(key);
    held.keys &= static_cast<unsigned char>(~bit);
    return bit != 0;
}
