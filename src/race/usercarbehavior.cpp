#include "race/usercarbehavior.h"

#include <algorithm>
#include <cmath>

#include "race/car.h"
#include "race/carcontroller.h"

void UserCarBehavior::setCar(Car* newCar)
{
    car = newCar;
}

void UserCarBehavior::setTrack(TrackData*)
{
}

float UserCarBehavior::steeringLimit(float speed, float fullLock)
{
    return fullLock / (1.0f + std::max(0.0f, speed) / STEER_FADE_SPEED);
}

void UserCarBehavior::update(unsigned long elapsedMs)
{
    if (!car)
        return;
    CarController* controller = CarController::getSingletonPtr();
    controller->updateSpeed(car);
    controller->pushDown(car, PUSH_DOWN);
    // A key is the whole amount (times 1 leaves the force exactly as it was);
    // a gamepad's trigger gives part of it.
    const float throttle = input.throttleAmount();
    if (throttle > 0.0f)
        controller->drive(car, car->getPower() * throttle);
    const float brake = input.brakeAmount();
    if (brake > 0.0f)
        controller->drive(car, BRAKE_FACTOR * car->getPower() * brake);
    if (input.held(DriveInput::HANDBRAKE))
        controller->handbrakeOn(car);
    else
        controller->handbrakeOff(car);
    // With both keys held, the right turn is the one that stays; a stick
    // asks for part of the lock.
    const float direction = input.steerAmount();
    const float target = direction * steeringLimit(car->speed, car->getSteering());
    const bool returning = std::fabs(target) < std::fabs(steering) || target * steering < 0.0f;
    const float step = STEER_RATE * (returning ? 2.0f : 1.0f) * elapsedMs / 1000.0f;
    steering = target > steering ? std::min(target, steering + step) : std::max(target, steering - step);
    controller->steer(car, steering);
    if (input.held(DriveInput::BOOST) != car->isBoosting())
        car->toggleBoost();
}
