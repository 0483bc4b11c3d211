#include "race/usercarbehavior.h"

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
}

void UserCarBehavior::update(unsigned long)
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
    if (steerLeft)
        controller->steer(car, STEER_FRACTION);
    if (steerRight)
        controller->steer(car, -STEER_FRACTION);
    if (!steerLeft && !steerRight)
        controller->steer(car, 0.0f);
    if (boost != car->isBoosting())
        car->toggleBoost();
}
