#include "fuzzsupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreLog.h>
#include <OgreLogManager.h>

#include "headlessengine.h"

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
        HeadlessEngine::exportBoxMesh(sceneFolder + "/box.mesh");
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
