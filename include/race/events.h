// ============================================================================
// Events: the names world objects pass to Object::message, in one place.
// Each comment says who sends the event and what the receiver does.
// ============================================================================
#pragma once

#include <cstddef>
#include <string>

namespace Events
{
    // A pickup to the car that touched it: 30 more projectiles.
    inline constexpr const char* ADD_WEAPON      = "AddWeapon";
    // A car to itself on touching the track node: damage above the wall speed.
    inline constexpr const char* WALL_DAMAGE     = "TakeDamage_Wall";
    // A projectile to the object it hit first.
    inline constexpr const char* BULLET_DAMAGE   = "TakeDamage_Bullet";
    // A car to the object it touched: noted, costs nothing.
    inline constexpr const char* CAR_DAMAGE      = "TakeDamage_Car";
    // A projectile to itself on any contact: smoke and sound, once.
    inline constexpr const char* EXPLODE        = "Explode";
    // A gate or pickup to itself on being touched.
    inline constexpr const char* BEING_HIT       = "BeingHit";
    // A gate to the object that passed it: the prefix and the gate's bit in
    // decimal ("Check1" ... "Check128").
    inline constexpr const char  CHECKPOINT_PREFIX[] = "Check";
    inline constexpr size_t      CHECKPOINT_PREFIX_LENGTH = sizeof(CHECKPOINT_PREFIX) - 1;

    inline std::string checkpoint(int bit) { return CHECKPOINT_PREFIX + std::to_string(bit); }
}
