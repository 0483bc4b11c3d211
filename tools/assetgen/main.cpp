// ravelin_assetgen: writes every generated asset of the game into the game
// directory. Runs with an engine root but no render system: meshes go
// through Ogre's serializer on default (system memory) hardware buffers and
// pictures through the image codec plugin.
//   ravelin_assetgen <game dir> <source dir> <plugin dir>
#include "assetgen.h"

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <filesystem>
#include <iostream>
#include <memory>


// Ogre's PNG codec frees stb_image's malloc'd buffers with delete[]: a
// mismatch inside the engine's own plugin that AddressSanitizer builds would
// otherwise abort on. Only read by sanitizer builds.
extern "C" const char* __asan_default_options()
{
    return "alloc_dealloc_mismatch=0";
}

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::cerr << "usage: ravelin_assetgen <game dir> <source dir> <plugin dir>\n";
        return 2;
    }
    GenContext ctx{argv[1], argv[2]};
    try
    {
        auto logs = std::make_unique<Ogre::LogManager>();
        logs->createLog("assetgen.log", true, false, true);
        auto root = std::make_unique<Ogre::Root>("", "", "");
        root->loadPlugin(std::string(argv[3]) + "/Codec_STBI");
        auto buffers = std::make_unique<Ogre::DefaultHardwareBufferManager>();
        for (const char* group : {"general", "car", "track1"})
            std::filesystem::create_directories(ctx.gameDir + "/media/" + group);
        buildCars(ctx);
        buildTracks(ctx);
        buildProps(ctx);
        buffers.reset();
        root.reset();
    }
    catch (const Ogre::Exception& e)
    {
        std::cerr << "[AssetGen] " << e.getFullDescription() << "\n";
        return 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << "[AssetGen] " << e.what() << "\n";
        return 1;
    }
    return 0;
}
