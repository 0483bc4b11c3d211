// The test program's one engine without a render system, on the game
// directory: the particle and image plugins, the game's media groups
// ("General", "Car", "Track1": meshes, materials, particle templates,
// overlays) and the scene manager "ST_GENERIC", with every log line
// captured from the start. The race tests build their RaceWorld on it, the
// content tests inspect the media through it, the balance benchmark races
// on it.
//
// Made on first use and kept for the program; released by shutdown(), which
// the tests' main calls after the last test and a benchmark before it
// returns. It is never left to the destructors of statics at exit, which
// would run after the engine's plugins have unloaded what it still holds.
#pragma once

namespace Ogre { class SceneManager; }
class LogCapture;

namespace headless
{
    Ogre::SceneManager* sceneManager();
    // Every line the engine has logged since it was made (makes it).
    const LogCapture& log();
    // Releases the scene manager, the engine and its log; nothing when no
    // engine was made. The next sceneManager() makes a new one.
    void shutdown();

    // Releases the engine when it goes out of scope: for the tests that
    // share their program with tests making engines of their own.
    class EngineScope
    {
    public:
        EngineScope() = default;
        ~EngineScope() { shutdown(); }
        EngineScope(const EngineScope&) = delete;
        EngineScope& operator=(const EngineScope&) = delete;
    };
}
