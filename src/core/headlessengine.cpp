/*
 * Brings up enough of the Ogre engine to load and write resources with no render system or window.
 * The constructor builds the log, root, default buffer and texture managers and a controller
 * manager, then initialises the material, mesh and particle managers. The destructor takes these
 * down in a fixed order. Plugins are loaded from the folder that the game's Plugins.cfg names.
 * addGameGroups registers three media folders as resource groups, and exportBoxMesh writes a cube
 * mesh to a file.
 */
#include "core/headlessengine.h"

#include "core/names.h"

#include <cmath>
#include <fstream>

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreMeshSerializer.h>
#include <OgreOverlaySystem.h>
#include <OgreParticleSystemManager.h>

namespace
{
    // Where the installed engine keeps its plugins, as the game's plugin list says.
    std::string pluginFolder(const std::string& gameDirectory)
    {
        std::ifstream in(gameDirectory + "/config/Plugins.cfg");
        std::string line;
        // "PluginFolder=" is 13 characters, so "PluginFolder=/usr/lib/OGRE" yields
        // "/usr/lib/OGRE". A missing file or key gives ".".
        while (std::getline(in, line))
            if (line.compare(0, 13, "PluginFolder=") == 0)
                return line.substr(13);
        return ".";
    }
}

HeadlessEngine::HeadlessEngine(const std::string& logFile, const std::string& gameDirectory)
    : gameDirectory(gameDirectory)
{
    // A log manager that already exists is reused and not owned. Only one made here is destroyed
    // with this object.
    if (!Ogre::LogManager::getSingletonPtr())
    {
        logs.reset(new Ogre::LogManager());
        if (logFile.empty())
            logs->createLog("headless.log", true, false, true);   // kept in memory only
        else
            logs->createLog(logFile, true, false, false);
    }
    // Empty plugin, configuration and log file names mean Root reads and writes no files of its
    // own.
    root.reset(new Ogre::Root("", "", ""));
    buffers.reset(new Ogre::DefaultHardwareBufferManager());
    textures.reset(new Ogre::DefaultTextureManager());
    // Root::initialise would do these with a render system.
    if (!Ogre::ControllerManager::getSingletonPtr())
        controllers.reset(new Ogre::ControllerManager());   // particle and texture animation run on it
    Ogre::MaterialManager::getSingleton().initialise();
    Ogre::MeshManager::getSingleton()._initialise();        // the prefab plane, cube and sphere
    Ogre::ParticleSystemManager::getSingleton()._initialise();
    overlays.reset(new Ogre::OverlaySystem());
}

HeadlessEngine::~HeadlessEngine()
{
    // Templates and meshes first: they hold controllers and buffers.
    Ogre::ParticleSystemManager::getSingleton().removeAllTemplates();
    Ogre::MeshManager::getSingleton().removeAll();
    overlays.reset();
    Ogre::MaterialManager::getSingleton().removeAll();
    Ogre::TextureManager::getSingleton().removeAll();
    textures.reset();
    controllers.reset();
    root.reset();
    buffers.reset();
    // The log manager goes last, after everything that might still write to it.
    logs.reset();
}

void HeadlessEngine::loadGamePlugin(const std::string& name)
{
    // With no PluginFolder entry this becomes "./" plus the plugin name, resolved from the working
    // directory.
    root->loadPlugin(pluginFolder(gameDirectory) + "/" + name);
}

void HeadlessEngine::addGameGroups()
{
    const struct { const char* folder; const char* group; } groups[] = {
        {"general", Names::SOUND_GROUP}, {"car", Names::CAR_GROUP}, {"track1", Names::STAGE_GROUP}};
    Ogre::ResourceGroupManager& manager = Ogre::ResourceGroupManager::getSingleton();
    // Every location is added before any group is initialised, in the listed order.
    for (const auto& g : groups)
        manager.addResourceLocation(gameDirectory + "/media/" + g.folder, "FileSystem", g.group);
    for (const auto& g : groups)
        manager.initialiseResourceGroup(g.group);
}

void HeadlessEngine::exportBoxMesh(const std::string& path)
{
    using namespace Ogre;
    MeshPtr mesh = MeshManager::getSingleton().createManual("headless_box_source", RGN_INTERNAL);
    SubMesh* sub = mesh->createSubMesh();
    sub->useSharedVertices = false;
    sub->vertexData = new VertexData();
    sub->vertexData->vertexDeclaration->addElement(0, 0, VET_FLOAT3, VES_POSITION);
    // These are the 8 corners of the cube from -1 to 1 on each axis, 3 floats each.
    const float corners[24] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1,
                               -1, -1, 1,  1, -1, 1,  1, 1, 1,  -1, 1, 1};
    HardwareVertexBufferSharedPtr vertices = HardwareBufferManager::getSingleton().createVertexBuffer(
        3 * sizeof(float), 8, HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    vertices->writeData(0, vertices->getSizeInBytes(), corners, true);
    sub->vertexData->vertexBufferBinding->setBinding(0, vertices);
    sub->vertexData->vertexCount = 8;

    // These are 12 triangles, two for each of the 6 faces, giving 36 indices.
    const uint16 faces[36] = {0, 2, 1, 0, 3, 2,  4, 5, 6, 4, 6, 7,  0, 1, 5, 0, 5, 4,
                              3, 6, 2, 3, 7, 6,  0, 4, 7, 0, 7, 3,  1, 2, 6, 1, 6, 5};
    sub->indexData->indexBuffer = HardwareBufferManager::getSingleton().createIndexBuffer(
        HardwareIndexBuffer::IT_16BIT, 36, HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    sub->indexData->indexBuffer->writeData(0, sizeof(faces), faces, true);
    sub->indexData->indexCount = 36;
    sub->setMaterialName("BaseWhite");
    mesh->_setBounds(AxisAlignedBox(-1, -1, -1, 1, 1, 1));
    // √3 ≈ 1.732 is the distance from the centre to any corner.
    mesh->_setBoundingSphereRadius(std::sqrt(3.0f));

    // Marked loaded (it has no loader: the data is all here) so that
    // removing it frees the submesh again.
    mesh->load();
    MeshSerializer().exportMesh(mesh.get(), path);
    MeshManager::getSingleton().remove(mesh);
}
