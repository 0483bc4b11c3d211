// UserCarBehavior: the player's driving. Turns the player's DriveInput into
// drive, brake, handbrake, steering and boost commands for the CarController.
// The input is handed in by whoever drives (the race world each frame, from
// the keyboard or a replay; a test directly) and stays until the next one.
#pragma once

#include "race/driveinput.h"
#include "race/icarbehavior.h"

class UserCarBehavior : public ICarBehavior
{
public:
    static constexpr float STEER_FRACTION = 0.15f;   // of pi radians, full lock standing
    // Keyboard steering, as racing games ease it: the wheels turn towards
    // the lock at STEER_RATE (full lock in a quarter second), come back to
    // straight twice as fast, and the lock shrinks with speed, so a tap at
    // speed is a correction, not a spin. The computer's steering is direct.
    static constexpr float STEER_RATE       = 0.6f;  // fraction of pi per second
    static constexpr float STEER_FADE_SPEED = 8.0f;  // units per second at which the lock is halved
    static constexpr float BRAKE_FACTOR   = -0.5f;   // reverse torque, times power
    static constexpr float PUSH_DOWN      = 1.0f;    // force pressing the chassis down

    void update(unsigned long elapsedMs) override;
    void setCar(Car* car) override;
    void setTrack(TrackData* track) override;
    void onShotBy(Car* shooter) override {}

    void setInput(const DriveInput& held) { input = held; }
    const DriveInput& getInput() const { return input; }
    // Steering fraction now, eased towards the input's target.
    float getSteering() const { return steering; }

    // Full lock at a forward speed (units per second), fraction of pi, for
    // a car whose lock standing is `fullLock` (its properties' "steering").
    static float steeringLimit(float speed, float fullLock = STEER_FRACTION);

private:
    Car*       car = nullptr;     // the car this drives; owns this behaviour
    DriveInput input;             // what the player holds now
    float      steering = 0.0f;   // steering fraction now
};
