#include "fuzzsupport.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreLog.h>
#include <OgreLogManager.h>
#include <OgreMeshSerializer.h>

namespace fuzz
{
    void quietLog()
    {
        if (Ogre::LogManager::getSingletonPtr())
            return;
        // Owned by the process: the readers look the singleton up at any time.
        Ogre::LogManager* logs = new Ogre::LogManager();
        logs->createLog("fuzz.log", true, false, true);
    }

    std::string scratchFile(const std::string& suffix, const uint8_t* data, size_t size)
    {
        const std::string path = "/tmp/ravelin-fuzz-" + std::to_string(getpid()) + suffix;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path;
    }

    const char* const SCENE_GROUP = "FuzzScene";

    namespace
    {
        std::string sceneFolder;   // SCENE_GROUP's folder

        void exportBoxMesh(const std::string& path)
        {
            using namespace Ogre;
            MeshPtr mesh = MeshManager::getSingleton().createManual("fuzz_box_source", SCENE_GROUP);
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
            // Only a loaded mesh frees its sub-meshes when it is unloaded;
            // a manual one without a loader is marked loaded as it stands.
            mesh->load();
            MeshSerializer().exportMesh(mesh.get(), path);
            MeshManager::getSingleton().remove(mesh);
        }
    }

    Ogre::SceneManager* sceneRoot()
    {
        static Ogre::SceneManager* sceneManager = nullptr;   // the root's; lives for the process
        if (sceneManager)
            return sceneManager;
        quietLog();
        // Owned by the process, like everything the engine hands out from it.
        new Ogre::Root("", "", "");
        new Ogre::DefaultHardwareBufferManager();
        new Ogre::ControllerManager();
        Ogre::MaterialManager::getSingleton().initialise();
        Ogre::ParticleSystemManager::getSingleton()._initialise();

        sceneFolder = "/tmp/ravelin-fuzz-scene-" + std::to_string(getpid());
        std::system(("mkdir -p '" + sceneFolder + "'").c_str());
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup(SCENE_GROUP);
        exportBoxMesh(sceneFolder + "/box.mesh");
        for (const char* name : {"fuzz.scene", "fuzz.car"})
            std::ofstream(sceneFolder + "/" + name) << "<scene/>";
        groups.addResourceLocation(sceneFolder, "FileSystem", SCENE_GROUP);
        sceneManager = Ogre::Root::getSingleton().createSceneManager();
        return sceneManager;
    }

    void writeSceneFile(const std::string& name, const uint8_t* data, size_t size)
    {
        // The names are indexed once; the folder archive reads the file anew
        // on every open.
        std::ofstream out(sceneFolder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    void clearScene(Ogre::SceneManager* sceneManager)
    {
        sceneManager->clearScene();
        sceneManager->destroyAllCameras();
        sceneManager->setSkyBox(false, "");
        sceneManager->setSkyDome(false, "");
        sceneManager->setSkyPlane(false, Ogre::Plane(), "");
        sceneManager->setFog(Ogre::FOG_NONE);
    }

    namespace
    {
        struct Cursor
        {
            const MemoryFile* file;   // the file being read
            size_t            pos;    // read position in bytes
        };

        int openCount = 0;

        SoundResult openFile(const void* name, unsigned int* fileSize, void** handle, void** userData)
        {
            const MemoryFile* file = static_cast<const MemoryFile*>(name);
            if (!file)
                return SOUND_ERR_FILE_NOTFOUND;
            *fileSize = static_cast<unsigned int>(file->size);
            *handle   = new Cursor{file, 0};
            *userData = nullptr;
            ++openCount;
            return SOUND_OK;
        }

        SoundResult closeFile(void* handle, void*)
        {
            delete static_cast<Cursor*>(handle);
            --openCount;
            return SOUND_OK;
        }

        SoundResult readFile(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void*)
        {
            Cursor* c = static_cast<Cursor*>(handle);
            size_t n = std::min<size_t>(sizeBytes, c->file->size - c->pos);
            if (n)
                std::memcpy(buffer, c->file->data + c->pos, n);
            c->pos += n;
            *bytesRead = static_cast<unsigned int>(n);
            return n == 0 ? SOUND_ERR_FILE_EOF : SOUND_OK;
        }

        SoundResult seekFile(void* handle, unsigned int position, void*)
        {
            Cursor* c = static_cast<Cursor*>(handle);
            if (position > c->file->size)
                return SOUND_ERR_FILE_BAD;
            c->pos = position;
            return SOUND_OK;
        }
    }

    SoundFileCallbacks memoryCallbacks()
    {
        return SoundFileCallbacks{&openFile, &closeFile, &readFile, &seekFile};
    }

    int openMemoryFiles()
    {
        return openCount;
    }
}
