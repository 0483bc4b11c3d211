#include "headlessgame.h"

#include "core/headlessengine.h"
#include "logcapture.h"
#include "xvfbdisplay.h"

#include <Ogre.h>

#include <cerrno>
#include <memory>
#include <string>

namespace
{
    // The engine and what it was made with, in the order of creation.
    struct Engine
    {
        // The log first: the engine logs into it from its first line.
        LogCapture          capture{std::string(RAVELIN_GAME_DIR) + "/" + program_invocation_short_name + ".log"};
        HeadlessEngine      engine{"", RAVELIN_GAME_DIR};
        Ogre::SceneManager* scene = nullptr;   // "ST_GENERIC", owned by the engine's root

        Engine()
        {
            engine.loadGamePlugin("Plugin_ParticleFX");
            engine.loadGamePlugin("Codec_STBI");
            engine.addGameGroups();
            scene = engine.getRoot()->createSceneManager("DefaultSceneManager", "ST_GENERIC");
        }
        ~Engine() { engine.getRoot()->destroySceneManager(scene); }
    };

    std::unique_ptr<Engine> programEngine;   // released by headless::shutdown()

    Engine& get()
    {
        if (!programEngine)
        {
            // Relative resource paths resolve as they do for the program.
            enterGameDirectory();
            programEngine.reset(new Engine());
        }
        return *programEngine;
    }
}

Ogre::SceneManager* headless::sceneManager()
{
    return get().scene;
}

const LogCapture& headless::log()
{
    return get().capture;
}

void headless::shutdown()
{
    programEngine.reset();
}
