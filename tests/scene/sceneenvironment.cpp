#include "sceneenvironment.h"

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreMeshSerializer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace scenetest
{

const char* const kGroup = "SceneTest";

namespace
{

struct LogCapture : Ogre::LogListener
{
    std::vector<std::string> lines;
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override
    {
        lines.push_back(message);
    }
};

// A closed box of 8 corners and 12 triangles (positions only), half-size 1:
// enough for entities, bounding boxes and triangle-mesh bodies.
void exportBoxMesh(const std::string& path)
{
    using namespace Ogre;
    MeshPtr mesh = MeshManager::getSingleton().createManual("scenetest_box_source", kGroup);
    SubMesh* sub = mesh->createSubMesh();
    sub->useSharedVertices = false;
    sub->vertexData = new VertexData();
    sub->vertexData->vertexDeclaration->addElement(0, 0, VET_FLOAT3, VES_POSITION);
    const float corners[24] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1,
                               -1, -1, 1,  1, -1, 1,  1, 1, 1,  -1, 1, 1};
    HardwareVertexBufferSharedPtr vertices = HardwareBufferManager::getSingleton().createVertexBuffer(
        3 * sizeof(float), 8, HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    vertices->writeData(0, vertices->getSizeInBytes(), corners, true);
    sub->vertexData->vertexBufferBinding->setBinding(0, vertices);
    sub->vertexData->vertexCount = 8;

    const uint16 faces[36] = {0, 2, 1, 0, 3, 2,  4, 5, 6, 4, 6, 7,  0, 1, 5, 0, 5, 4,
                              3, 6, 2, 3, 7, 6,  0, 4, 7, 0, 7, 3,  1, 2, 6, 1, 6, 5};
    sub->indexData->indexBuffer = HardwareBufferManager::getSingleton().createIndexBuffer(
        HardwareIndexBuffer::IT_16BIT, 36, HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    sub->indexData->indexBuffer->writeData(0, sizeof(faces), faces, true);
    sub->indexData->indexCount = 36;
    sub->setMaterialName("BaseWhite");
    mesh->_setBounds(AxisAlignedBox(-1, -1, -1, 1, 1, 1));
    mesh->_setBoundingSphereRadius(std::sqrt(3.0f));

    // Marked loaded (it has no loader: the data is all here) so that
    // dropping it frees the submesh again.
    mesh->load();
    MeshSerializer().exportMesh(mesh.get(), path);
    MeshManager::getSingleton().remove(mesh);
}

class SceneEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        logManager.reset(new Ogre::LogManager());
        Ogre::Log* log = logManager->createLog("scene_tests.log", true, false, true);
        log->addListener(&capture);
        ogreRoot.reset(new Ogre::Root("", "", ""));
        buffers.reset(new Ogre::DefaultHardwareBufferManager());
        // Root::initialise would do these three with a render system.
        controllers.reset(new Ogre::ControllerManager());
        Ogre::MaterialManager::getSingleton().initialise();
        Ogre::ParticleSystemManager::getSingleton()._initialise();

        char pattern[] = "/tmp/ravelin-scene-XXXXXX";
        folder = mkdtemp(pattern);
        Ogre::ResourceGroupManager::getSingleton().createResourceGroup(kGroup);
        exportBoxMesh(folder + "/box.mesh");
        reindex();
    }

    void TearDown() override
    {
        // Templates made by tests die before the controllers they use.
        Ogre::ParticleSystemManager::getSingleton().removeAllTemplates();
        controllers.reset();
        // Meshes give their buffers back to the buffer manager, so both go
        // before it.
        Ogre::MeshManager::getSingleton().removeAll();
        ogreRoot.reset();
        buffers.reset();
        logManager.reset();
        std::filesystem::remove_all(folder);
    }

    void reindex()
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.removeResourceLocation(folder, kGroup);
        groups.addResourceLocation(folder, "FileSystem", kGroup);
    }

    LogCapture                                         capture;
    std::unique_ptr<Ogre::LogManager>                  logManager;
    std::unique_ptr<Ogre::Root>                        ogreRoot;
    std::unique_ptr<Ogre::ControllerManager>           controllers;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers;
    std::string                                        folder;
};

SceneEnvironment* environment =
    static_cast<SceneEnvironment*>(::testing::AddGlobalTestEnvironment(new SceneEnvironment));

} // namespace

void writeFile(const std::string& name, const std::string& text)
{
    std::ofstream(environment->folder + "/" + name, std::ios::binary) << text;
    environment->reindex();
}

std::string sceneFile(const std::string& body, const std::string& sceneAttributes)
{
    return "<scene " + sceneAttributes + ">" + body + "</scene>";
}

const std::vector<std::string>& logLines() { return environment->capture.lines; }

void clearLog() { environment->capture.lines.clear(); }

int countLog(const std::string& line, bool prefix)
{
    int n = 0;
    for (const std::string& l : environment->capture.lines)
        if (prefix ? l.compare(0, line.size(), line) == 0 : l == line)
            ++n;
    return n;
}

std::vector<std::string> linesOf(const std::string& speaker)
{
    std::vector<std::string> out;
    for (const std::string& l : environment->capture.lines)
        if (l.compare(0, speaker.size(), speaker) == 0)
            out.push_back(l);
    return out;
}

Ogre::Root* root() { return environment->ogreRoot.get(); }

} // namespace scenetest
