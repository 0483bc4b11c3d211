// AIWeaponBehavior: the computer car's gun. Fires at whoever shot its car
// last, when the target is within 0.7 radians of the car's forward axis.
// Owned by AICarBehavior.
#pragma once

class Car;

class AIWeaponBehavior
{
public:
    static constexpr float CONE_RADIANS = 0.7f;   // fires only at targets inside this cone

    AIWeaponBehavior() : owner(nullptr), target(nullptr) {}

    void update(unsigned long elapsedMs);
    void setOwner(Car* car) { owner = car; }
    void setTarget(Car* car) { target = car; }
    Car* getTarget() const { return target; }

private:
    Car* owner;    // the car that fires; not owned
    Car* target;   // the car to fire at, null until our car is shot; not owned
};
