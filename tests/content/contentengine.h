// ContentEngine: an Ogre root with no render system, system-memory buffers,
// the particle and image plugins and the overlay system, with the game's own
// resource groups ("General", "Car", "Track1", read from config/resources.cfg)
// initialised, so meshes, materials, particle templates and overlay templates
// can be loaded and inspected. One per test program (Ogre roots are
// singletons); created on first use and kept until exit.
#pragma once

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreOverlaySystem.h>
#include <OgreParticleSystemManager.h>
#include <memory>
#include <string>
#include <vector>

class ContentEngine
{
public:
    static ContentEngine& get();

    std::vector<std::string> logLines;   // every engine log line since start

    ~ContentEngine();

private:
    ContentEngine();

    std::unique_ptr<Ogre::LogManager>                     logs;
    std::unique_ptr<Ogre::Root>                           root;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager>   buffers;
    std::unique_ptr<Ogre::DefaultTextureManager>          textures;
    std::unique_ptr<Ogre::OverlaySystem>                  overlays;
};

// Reads a whole text file of the game directory; empty when missing.
std::string readGameFile(const std::string& relative);
