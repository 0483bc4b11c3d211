// Fuzzes the engine configuration handling: the input is config/Ogre.cfg,
// restored through the game's own restore path into a root that loaded the
// game's plugin list (both GL render systems, which need an X display: a
// private Xvfb serves for the whole run).
#include <string>

#include <OgreRoot.h>

#include "core/gamemanager.h"
#include "fuzzsupport.h"
#include "xvfbdisplay.h"

namespace
{
    std::string scratchConfigPath()
    {
        return fuzz::scratchPath("-Ogre.cfg");
    }

    Ogre::Root* engineRoot()
    {
        static XvfbDisplay display;              // stopped when the process exits
        static Ogre::Root* root = nullptr;       // lives for the process
        if (!root)
        {
            fuzz::quietLog();
            root = new Ogre::Root(RAVELIN_GAME_DIR "/config/Plugins.cfg", scratchConfigPath(), "");
        }
        return root;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ogre::Root* root = engineRoot();
    fuzz::scratchFile("-Ogre.cfg", data, size);
    if (GameManager::restoreSavedConfig(root, scratchConfigPath()))
    {
        // What the restore accepted is what the window would be opened with.
        Ogre::RenderSystem* renderSystem = root->getRenderSystem();
        if (renderSystem)
            (void)renderSystem->validateConfigOptions();
    }
    return 0;
}
