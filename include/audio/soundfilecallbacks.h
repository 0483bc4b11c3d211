// ============================================================================
//  SoundFileCallbacks — how the sound layer reads its files
//
//  The layer never opens files by path. Whoever creates a sound hands the
//  system an opaque name (any pointer), and these four callbacks turn it into
//  bytes: open gives a handle and a size, read and seek work on the handle,
//  close ends one use of it. The game reads through Ogre's resource system.
// ============================================================================
#pragma once
#include "audio/soundresult.h"

struct SoundFileCallbacks
{
    // name: the pointer given to createSound/createStream, unchanged.
    SoundResult (*open)(const void* name, unsigned int* fileSize, void** handle, void** userData);
    SoundResult (*close)(void* handle, void* userData);
    // Reads up to sizeBytes; SOUND_ERR_FILE_EOF when nothing was left to read.
    SoundResult (*read)(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void* userData);
    // Seeks to an absolute byte position.
    SoundResult (*seek)(void* handle, unsigned int position, void* userData);
};
