// ============================================================================
// CollisionGroups: the 16-bit collision filter of every kind of body the
// game makes, in one table. Bullet lets two bodies touch when (group of A AND
// mask of B) and (group of B AND mask of A) are both non-zero, so a row means
// nothing alone: read the table as a whole before changing one value.
//
// With these values: chassis touch the stage, other chassis, projectiles,
// gates, pickups and loose props; wheels touch the stage and loose props
// only; projectiles touch the stage and chassis only; gates and pickups are
// touched by chassis only; static bodies never touch each other.
// ============================================================================
#pragma once

struct CollisionFilter
{
    short group;   // the bits this body carries
    short mask;    // the bits it accepts from the other body
};

namespace CollisionGroups
{
    // Track, floor and every static entity of a scene file.
    constexpr CollisionFilter STAGE      = {static_cast<short>(0xFFDF), 0x0020};
    // Non-static scene entities, and the debug props the race spawns.
    constexpr CollisionFilter LOOSE_PROP  = {static_cast<short>(0xFFFF), 0x0001};
    // Checkpoint gates: report contacts, nothing bounces off them.
    constexpr CollisionFilter CHECKPOINT = {0x0002, 0x0008};
    // Ammunition pickups: the same as a gate.
    constexpr CollisionFilter PICKUP     = {0x0002, 0x0008};
    // Projectiles: meet chassis and the stage only.
    constexpr CollisionFilter PROJECTILE = {0x0022, 0x0040};
    constexpr CollisionFilter CHASSIS    = {static_cast<short>(0xFFFB), 0x0002};
    constexpr CollisionFilter WHEEL      = {static_cast<short>(0xFFA1), 0x0004};
}
