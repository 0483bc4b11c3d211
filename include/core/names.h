// ============================================================================
// Names: the engine-side names the game's parts agree on (scene manager,
// resource groups, well-known nodes), in one place.
// ============================================================================
#pragma once

namespace Names
{
    // The one scene manager every state draws into.
    inline constexpr const char* kSceneManager = "ST_GENERIC";

    // Resource groups. kGameGroup is initialised right after the window
    // exists and holds the game's own materials and pictures (the "CarModel"
    // placeholder, the tray logo and backdrop); the others come from
    // "resources.cfg" and are initialised by the loading state.
    inline constexpr const char* kGameGroup   = "TeamRavelin";
    inline constexpr const char* kCarGroup    = "Car";        // car scene files, meshes, pictures
    inline constexpr const char* kStageGroup  = "Track1";     // the plain stage's scene file
    inline constexpr const char* kSoundGroup  = "General";    // sounds
    inline constexpr const char* kShaderGroup = "RTShaderSystemMaterialsGroup";

    // The track's node: a car's contact with it is a wall hit.
    inline constexpr const char* kTrackNode = "I'm Track";
}
