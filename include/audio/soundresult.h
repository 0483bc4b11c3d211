// ============================================================================
//  SoundResult — result codes of the game's sound layer and their texts
//
//  Every operation of SoundSystem, SoundSample and SoundChannel returns one of
//  these codes. The texts are what the sound manager writes into its log
//  lines, so they read as sentences.
// ============================================================================
#pragma once

enum SoundResult
{
    SOUND_OK                  = 0,   // the operation succeeded
    SOUND_ERR_INVALID_PARAM   = 1,   // a null pointer or an out-of-range value was passed
    SOUND_ERR_UNINITIALIZED   = 2,   // the system has not been initialised yet
    SOUND_ERR_INITIALIZED     = 3,   // the system was initialised twice
    SOUND_ERR_CHANNEL_ALLOC   = 4,   // every channel is busy
    SOUND_ERR_INVALID_HANDLE  = 5,   // a channel or sound index that does not exist
    SOUND_ERR_FORMAT          = 6,   // the file is not a format the decoder reads
    SOUND_ERR_FILE_BAD        = 7,   // the file could not be read or seeked
    SOUND_ERR_MEMORY          = 8,   // an allocation or an audio buffer failed
    SOUND_ERR_OUTPUT          = 9,   // the audio device refused an operation
    SOUND_ERR_NOT_READY       = 10,  // the sound has no data to play (a failed stream)
    SOUND_ERR_FILE_EOF        = 22,  // the file ended before the data the decoder needed
    SOUND_ERR_FILE_NOTFOUND   = 23   // the file callback could not open the file
};

// The text of a result code; "Unknown error." for codes the layer never returns.
const char* soundResultText(int result);
