// ============================================================================
//  Fuzz support — what every harness needs around the reader it feeds
//
//  A quiet engine log (readers log their problems through Ogre's LogManager,
//  which must exist but should not flood the fuzzer's output), a scratch
//  file for readers that only take a file name, and in-memory file
//  callbacks for the sound layer. Everything here lives for the process.
// ============================================================================
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/soundfilecallbacks.h"

namespace Ogre { class SceneManager; }

namespace fuzz
{
    // Creates the process's LogManager with a default log that writes nowhere.
    void quietLog();

    // Writes the bytes to a file private to this process and returns its
    // path; the next call overwrites it. `suffix` is the file's extension.
    std::string scratchFile(const std::string& suffix, const uint8_t* data, size_t size);
    // The path scratchFile writes to for `suffix`.
    std::string scratchPath(const std::string& suffix);

    // Resource group of the scene harnesses: a scratch folder that also holds
    // "box.mesh" (a closed box of half-size 1) for the entities scenes name.
    extern const char* const SCENE_GROUP;

    // An engine root without a render system (meshes, materials, particles
    // and skies work without one) and its one scene manager, made on the
    // first call and kept for the process.
    Ogre::SceneManager* sceneRoot();
    // Writes a file into SCENE_GROUP's folder; the group sees it at once.
    void writeSceneFile(const std::string& name, const uint8_t* data, size_t size);
    // Empties the scene manager for the next input.
    void clearScene(Ogre::SceneManager* sceneManager);

    // A sound "file" in memory: pass a pointer to one as the sound's name.
    struct MemoryFile
    {
        const uint8_t* data;   // not owned; outlives the sound made from it
        size_t         size;   // bytes
    };

    // Open, close, read and seek on MemoryFile names. Every open is counted
    // and every close too, so a harness can check that none is left open.
    SoundFileCallbacks memoryCallbacks();
    int openMemoryFiles();
}
