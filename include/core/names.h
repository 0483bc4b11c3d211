// ============================================================================
// Names: the engine-side names the game's parts agree on (scene manager,
// resource groups, well-known nodes), in one place.
// ============================================================================
#pragma once

namespace Names
{
    // The one scene manager every state draws into.
    inline constexpr const char* SCENE_MANAGER = "ST_GENERIC";

    // Resource groups. GAME_GROUP is initialised right after the window
    // exists and holds the game's own materials and pictures (the "CarModel"
    // placeholder, the tray logo and backdrop); the others come from
    // "resources.cfg" and are initialised by the loading state.
    inline constexpr const char* GAME_GROUP   = "TeamRavelin";
    inline constexpr const char* CAR_GROUP    = "Car";        // car scene files, meshes, pictures
    inline constexpr const char* STAGE_GROUP  = "Track1";     // the plain stage's scene file
    inline constexpr const char* SOUND_GROUP  = "General";    // sounds
    inline constexpr const char* SHADER_GROUP = "RTShaderSystemMaterialsGroup";

    // The track's node: a car's contact with it is a wall hit.
    inline constexpr const char* TRACK_NODE = "I'm Track";
}
