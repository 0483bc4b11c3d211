#include "race/usercarbehavior.h"

#include <algorithm>
#include <cmath>

#include "race/car.h"
#include "race/carcontroller.h"

Car*       UserCarBehavior::car        = nullptr;
TrackData* UserCarBehavior::track      = nullptr;
bool       UserCarBehavior::steerLeft  = false;
bool       UserCarBehavior::steerRight = false;
bool       UserCarBehavior::accelerate = false;
bool       UserCarBehavior::brake      = false;
bool       UserCarBehavior::handbrake  = false;
bool       UserCarBehavior::boost      = false;
float      UserCarBehavior::steering   = 0.0f;

void UserCarBehavior::setCar(Car* newCar)
{
    car = newCar;
}

void UserCarBehavior::setTrack(TrackData* newTrack)
{
    track = newTrack;
}

UserCarBehavior::~UserCarBehavior()
{
    // The statics outlive this behaviour; never leave them naming its car.
    if (car && car->getBehavior() == this)
        car = nullptr;
}

bool* UserCarBehavior::flagOf(OIS::KeyCode key)
{
    switch (key)
    {
    case OIS::KC_W:      return &accelerate;
    case OIS::KC_S:      return &brake;
    case OIS::KC_SPACE:  return &handbrake;
    case OIS::KC_A:      return &steerLeft;
    case OIS::KC_D:      return &steerRight;
    case OIS::KC_LSHIFT: return &boost;
    default:             return nullptr;
    }
}

void UserCarBehavior::handleKeyPressed(const OIS::KeyEvent& e)
{
    if (bool* flag = flagOf(e.key))
        *flag = true;
}

void UserCarBehavior::handleKeyReleased(const OIS::KeyEvent& e)
{
    if (bool* flag = flagOf(e.key))
        *flag = false;
}

void UserCarBehavior::releaseAll()
{
    steerLeft = steerRight = accelerate = brake = handbrake = boost = false;
    steering = 0.0f;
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
    if (accelerate)
        controller->drive(car, car->getPower());
    if (brake)
        controller->drive(car, BRAKE_FACTOR * car->getPower());
    if (handbrake)
        controller->handbrakeOn(car);
    else
        controller->handbrakeOff(car);
    // With both held, the right turn is the one that stays.
    const float direction = steerRight ? -1.0f : (steerLeft ? 1.0f : 0.0f);
    const float target = direction * steeringLimit(car->speed, car->getSteering());
    const bool returning = std::fabs(target) < std::fabs(steering) || target * steering < 0.0f;
    const float step = STEER_RATE * (returning ? 2.0f : 1.0f) * elapsedMs / 1000.0f;
    steering = target > steering ? std::min(target, steering + step) : std::max(target, steering - step);
    controller->steer(car, steering);
    if (boost != car->isBoosting())
        car->toggleBoost();
}
