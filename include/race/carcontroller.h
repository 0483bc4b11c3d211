// CarController: builds, drives, wrecks and tears down the five-body car
// rigs (a convex chassis and four sphere wheels on hinge joints). Owns only
// its queues; the cars belong to the registry, the bodies and joints to the
// physics world. A lazy singleton deleted at the end of every race.
#pragma once

#include <deque>

#include <OgreMath.h>
#include <OgreVector.h>

#include "core/singleton.h"
#include "race/physicscontroller.h"

class Car;

class CarController : public Singleton<CarController>, public PhysicsController
{
public:
    ~CarController() override;

    void add(Car* car, Ogre::Vector3 position);
    void remove(Car* car);
    void wreck(Car* car);
    void drive(Car* car, float torque);
    void steer(Car* car, float fraction);
    void setSteeringAngle(Car* car, Ogre::Radian angle);
    // All four wheels locked on their axles (held), or free to turn (the
    // rear ones as handbrakeOff leaves them): the start holds the field.
    void holdWheels(Car* car, bool held);
    void handbrakeOn(Car* car);
    void handbrakeOff(Car* car);
    void pushDown(Car* car, float magnitude);
    void updateSpeed(Car* car);
    bool isUpsideDown(Car* car);

    bool isDrivable(Car* car) { return contains(cars, car); }
    bool isWrecked(Car* car) { return contains(wreckedCars, car); }
    const std::deque<Car*>& getCars() const { return cars; }

    // Queue membership test: rotates the queue so that a found element is at
    // the front; a failed search leaves the queue in its starting order.
    template <typename T>
    static bool contains(std::deque<T*>& queue, const T* item)
    {
        for (size_t n = queue.size(); n > 0; --n)
        {
            if (queue.front() == item)
                return true;
            queue.push_back(queue.front());
            queue.pop_front();
        }
        return false;
    }

private:
    CarController() {}
    friend class Singleton<CarController>;
    CarController(const CarController&) = delete;
    CarController& operator=(const CarController&) = delete;

    void buildRig(Car* car);
    void tearDown(Car* car);
    void setRearSpin(Car* car, float lower, float upper);

    std::deque<Car*> cars;          // cars whose rig is complete and drivable
    std::deque<Car*> wreckedCars;   // dead cars without wheel joints; bodies still in the world
};
