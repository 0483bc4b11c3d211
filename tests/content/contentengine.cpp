#include "contentengine.h"
#include "xvfbdisplay.h"

#include <fstream>
#include <sstream>


// Ogre's PNG codec frees stb_image's malloc'd buffers with delete[]: a
// mismatch inside the engine's own plugin that AddressSanitizer builds would
// otherwise abort on. Only read by sanitizer builds.
extern "C" const char* __asan_default_options()
{
    return "alloc_dealloc_mismatch=0";
}

namespace
{
struct Collector : Ogre::LogListener
{
    std::vector<std::string>* lines = nullptr;
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&,
                       bool&) override
    {
        lines->push_back(message);
    }
};
Collector collector;
}

std::string readGameFile(const std::string& relative)
{
    std::ifstream in(std::string(RAVELIN_GAME_DIR) + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ContentEngine& ContentEngine::get()
{
    static ContentEngine engine;
    return engine;
}

ContentEngine::ContentEngine()
{
    enterGameDirectory();
    logs = std::make_unique<Ogre::LogManager>();
    Ogre::Log* log = logs->createLog("content_test.log", true, false, true);
    collector.lines = &logLines;
    log->addListener(&collector);
    root = std::make_unique<Ogre::Root>("", "", "");
    overlays = std::make_unique<Ogre::OverlaySystem>();
    buffers = std::make_unique<Ogre::DefaultHardwareBufferManager>();
    textures = std::make_unique<Ogre::DefaultTextureManager>();
    Ogre::MaterialManager::getSingleton().initialise();

    std::string pluginDir;
    std::istringstream plugins(readGameFile("config/Plugins.cfg"));
    for (std::string line; std::getline(plugins, line);)
        if (line.rfind("PluginFolder=", 0) == 0)
            pluginDir = line.substr(13);
    root->loadPlugin(pluginDir + "/Plugin_ParticleFX");
    root->loadPlugin(pluginDir + "/Codec_STBI");
    Ogre::ParticleSystemManager::getSingleton()._initialise();   // billboard renderer, as Root::initialise does

    Ogre::ConfigFile cf;
    cf.load("config/resources.cfg");
    for (const auto& section : cf.getSettingsBySection())
    {
        if (section.first != "General" && section.first != "Car" && section.first != "Track1")
            continue;
        for (const auto& entry : section.second)
            Ogre::ResourceGroupManager::getSingleton().addResourceLocation(entry.second, entry.first,
                                                                           section.first);
    }
    for (const char* group : {"General", "Car", "Track1"})
        Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup(group);
}

ContentEngine::~ContentEngine()
{
    // Meshes hold buffers of the default buffer manager: release them first,
    // and the manager only after the root has let go of everything.
    Ogre::MeshManager::getSingleton().removeAll();
    overlays.reset();
    Ogre::MaterialManager::getSingleton().removeAll();
    Ogre::TextureManager::getSingleton().removeAll();
    textures.reset();
    root.reset();
    buffers.reset();
    logs.reset();
}
