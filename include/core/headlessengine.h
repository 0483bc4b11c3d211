// HeadlessEngine: the Ogre engine without a render system, for the headless
// race runner and for tests and benchmarks of scene-graph, resource and
// race logic. One root, buffers and
// textures kept in system memory, the controller, material and particle
// managers made ready the way Root::initialise would with a window, and the
// overlay system. Plugins and the game's own media groups can be added.
//
// One instance at a time, owned by whoever needs the engine (a fixture, a
// GoogleTest environment, a benchmark). The destructor releases meshes,
// materials, textures and particle templates before the managers that
// hold their buffers, then the root and the log it made.
#pragma once

#include <memory>
#include <string>

namespace Ogre
{
    class ControllerManager;
    class DefaultHardwareBufferManager;
    class DefaultTextureManager;
    class LogManager;
    class OverlaySystem;
    class Root;
}

class HeadlessEngine
{
public:
    // `logFile`, when not empty, becomes the default log (written, not shown
    // on standard output) unless a log manager exists already.
    // `gameDirectory` holds config/ and media/ as the game's own directory.
    explicit HeadlessEngine(const std::string& logFile = "", const std::string& gameDirectory = ".");
    ~HeadlessEngine();

    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    Ogre::Root* getRoot() const { return root.get(); }

    // A plugin from the folder the game's config/Plugins.cfg names
    // ("Plugin_ParticleFX", "Codec_FreeImage", ...).
    void loadGamePlugin(const std::string& name);

    // The game's media groups "General", "Car" and "Track1" from the game
    // directory, initialised.
    void addGameGroups();

    // Writes a closed box mesh of half-size 1 (positions only, 12 triangles,
    // material "BaseWhite") to `path`: enough for entities, bounds and
    // triangle-mesh bodies.
    static void exportBoxMesh(const std::string& path);

private:
    std::string                                         gameDirectory;// config/ and media/ are under it
    std::unique_ptr<Ogre::LogManager>                   logs;         // null when one existed
    std::unique_ptr<Ogre::Root>                         root;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers;      // outlives the root's meshes
    std::unique_ptr<Ogre::DefaultTextureManager>        textures;
    std::unique_ptr<Ogre::ControllerManager>            controllers;  // null when the root has one
    std::unique_ptr<Ogre::OverlaySystem>                overlays;
};
