// UserCarBehavior: the player's driving. Turns the six driving keys, held or
// not, into drive, brake, handbrake, steering and boost commands for the
// CarController. The key state is static: the race has one player car and
// the race state forwards its key events to the two static handlers.
#pragma once

#include <OIS/OISKeyboard.h>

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

    ~UserCarBehavior() override;

    void update(unsigned long elapsedMs) override;
    void setCar(Car* car) override;
    void setTrack(TrackData* track) override;
    void onShotBy(Car* shooter) override {}

    static void handleKeyPressed(const OIS::KeyEvent& e);
    static void handleKeyReleased(const OIS::KeyEvent& e);
    // Lets go of every driving key (a new race or a test starts clean).
    static void releaseAll();
    // Full lock at a forward speed (units per second), fraction of pi, for
    // a car whose lock standing is `fullLock` (its properties' "steering").
    static float steeringLimit(float speed, float fullLock = STEER_FRACTION);

    static Car*       car;          // the player's car
    static TrackData* track;        // stored, not used
    static bool steerLeft;          // A held
    static bool steerRight;         // D held
    static bool accelerate;         // W held
    static bool brake;              // S held
    static bool handbrake;          // Space held
    static bool boost;              // Left Shift held
    static float steering;          // steering fraction now, eased towards the keys' target

private:
    static bool* flagOf(OIS::KeyCode key);
};
