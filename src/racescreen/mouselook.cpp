/*
 * Scales mouse motion by sensitivity, optionally inverting vertical, and returns whole turn steps,
 * carrying fractions between calls.
 */
#include "racescreen/mouselook.h"

#include <cmath>

void MouseLook::use(const Settings::Mouse& settings)
{
    sensitivity = settings.sensitivity;
    invert = settings.invertVertical;
    carryX = carryY = 0.0;
}

void MouseLook::look(int dx, int dy, int& turnX, int& turnY)
{
    carryX += dx * sensitivity;
    carryY += (invert ? -dy : dy) * sensitivity;
    turnX = static_cast<int>(std::trunc(carryX));
    turnY = static_cast<int>(std::trunc(carryY));
    // At sensitivity 0.4, three moves of 1 turn 0, 0, then 1.
    carryX -= turnX;
    carryY -= turnY;
}
