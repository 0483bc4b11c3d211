/*
 * Shared helpers for the fuzz harnesses: a quiet log, scratch folders for input files, one
 * headless engine with a scene manager, and in-memory file callbacks for the sound system. The
 * first call to sceneRoot builds the engine and a resource group over the scene folder. Each input
 * then overwrites a scene file already indexed there. For the sound callbacks, the name passed to
 * open is a MemoryFile pointer. A Cursor tracks the read position, and openCount lets a harness
 * check that every opened file was closed.
 */
#include "fuzzsupport.h"

#include <algorithm>
#include <cstring>

#include <Ogre.h>
#include <OgreLog.h>
#include <OgreLogManager.h>

#include "core/headlessengine.h"
#include "scratchdir.h"

namespace fuzz
{
    void quietLog()
    {
        // An existing log manager is kept, so calling this once per input still creates only one.
        if (Ogre::LogManager::getSingletonPtr())
            return;
        // Owned by the process: the readers look the singleton up at any time.
        Ogre::LogManager* logs = new Ogre::LogManager();
        // Made the default log with no debugger output and no file written.
        logs->createLog("fuzz.log", true, false, true);
    }

    namespace
    {
        // The process's scratch folders, removed at exit: nothing in the
        // engine, which is never torn down, reads them then.
        const ScratchDir& inputFolder()
        {
            static const ScratchDir folder("ravelin-fuzz-");
            return folder;
        }

        const ScratchDir& sceneFolder()   // SCENE_GROUP's folder
        {
            static const ScratchDir folder("ravelin-fuzz-scene-");
            return folder;
        }
    }

    // This is the path scratchFile writes for the same suffix. For example, "-Ogre.cfg" gives
    // "<folder>/input-Ogre.cfg".
    std::string scratchPath(const std::string& suffix)
    {
        return inputFolder().path() + "/input" + suffix;
    }

    std::string scratchFile(const std::string& suffix, const uint8_t* data, size_t size)
    {
        return inputFolder().write("input" + suffix, data, size);
    }

    const char* const SCENE_GROUP = "FuzzScene";

    Ogre::SceneManager* sceneRoot()
    {
        // Both statics are set on the first call; every later call returns the same scene manager.
        static Ogre::SceneManager* sceneManager = nullptr;   // the root's; lives for the process
        static HeadlessEngine*     engine = nullptr;         // never released: the process owns it
        if (sceneManager)
            return sceneManager;
        quietLog();
        engine = new HeadlessEngine();

        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup(SCENE_GROUP);
        // The mesh and both scene names must exist before the folder is added as a location below.
        HeadlessEngine::exportBoxMesh(sceneFolder().path() + "/box.mesh");
        for (const char* name : {"fuzz.scene", "fuzz.car"})
            sceneFolder().write(name, "<scene/>");
        groups.addResourceLocation(sceneFolder().path(), "FileSystem", SCENE_GROUP);
        sceneManager = engine->getRoot()->createSceneManager();
        return sceneManager;
    }

    void writeSceneFile(const std::string& name, const uint8_t* data, size_t size)
    {
        // The names are indexed once; the folder archive reads the file anew
        // on every open.
        sceneFolder().write(name, data, size);
    }

    // Each input starts with no cameras, sky or fog left over from the one before.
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

        // Incremented on each open and decremented on each close.
        int openCount = 0;

        SoundResult openFile(const void* name, unsigned int* fileSize, void** handle, void** userData)
        {
            // The sound system passes the caller's MemoryFile pointer as the name; a null pointer
            // is reported as not found.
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
            // Clamped to the bytes left. With size 10 and pos 7, a request for 8 gives 3 and pos
            // becomes 10; the next read gives 0 and returns EOF.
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
            // Seeking to exactly the end is allowed; any position past it is refused, so pos never
            // exceeds size.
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
