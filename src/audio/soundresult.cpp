/*
 * Turns a sound result code into a readable message for logs and for the exception Initialize
 * throws.
 */
#include "audio/soundresult.h"

const char* soundResultText(int result)
{
    switch (result)
    {
    case SOUND_OK:                 return "No errors.";
    case SOUND_ERR_INVALID_PARAM:  return "An invalid parameter was passed to the sound system. ";
    case SOUND_ERR_UNINITIALIZED:  return "The sound system has not been initialised. ";
    case SOUND_ERR_INITIALIZED:    return "The sound system has already been initialised. ";
    case SOUND_ERR_CHANNEL_ALLOC:  return "Every sound channel is in use. ";
    case SOUND_ERR_INVALID_HANDLE: return "The sound or channel does not exist. ";
    case SOUND_ERR_FORMAT:         return "The file is not a sound format that can be decoded (WAV or FLAC expected). ";
    case SOUND_ERR_FILE_BAD:       return "The sound file could not be read or seeked. ";
    case SOUND_ERR_MEMORY:         return "Not enough memory or audio buffers for the sound. ";
    case SOUND_ERR_OUTPUT:         return "The audio device reported an error. ";
    case SOUND_ERR_NOT_READY:      return "The sound has no data to play. ";
    case SOUND_ERR_FILE_EOF:       return "End of file unexpectedly reached while trying to read essential data (truncated data?). ";
    case SOUND_ERR_FILE_NOTFOUND:  return "File not found. ";
    // Any code not listed, including negative numbers, ends up here, so a new result code reads as
    // unknown until a case for it is added.
    default:                       return "Unknown error.";
    }
}
