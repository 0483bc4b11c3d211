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
    inline constexpr const char* kAddWeapon      = "AddWeapon";
    // A car to itself on touching the track node: damage above the wall speed.
    inline constexpr const char* kWallDamage     = "TakeDamage_Wall";
    // A projectile to the object it hit first.
    inline constexpr const char* kBulletDamage   = "TakeDamage_Bullet";
    // A car to the object it touched: noted, costs nothing.
    inline constexpr const char* kCarDamage      = "TakeDamage_Car";
    // A projectile to itself on any contact: smoke and sound, once.
    inline constexpr const char* kExplode        = "Explode";
    // A gate or pickup to itself on being touched.
    inline constexpr const char* kBeingHit       = "BeingHit";
    // A gate to the object that passed it: the prefix and the gate's bit in
    // decimal ("Check1" ... "Check128").
    inline constexpr const char  kCheckpointPrefix[] = "Check";
    inline constexpr size_t      kCheckpointPrefixLength = sizeof(kCheckpointPrefix) - 1;

    inline std::string checkpoint(int bit) { return kCheckpointPrefix + std::to_string(bit); }
}
