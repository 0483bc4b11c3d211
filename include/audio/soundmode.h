// ============================================================================
//  Sound mode flags — how a sound is created and played
//
//  Combined with |. "Hardware" and "software" are accepted for callers that
//  care; both play on ordinary OpenAL sources.
// ============================================================================
#pragma once

enum SoundModeFlags : unsigned int
{
    SOUND_MODE_DEFAULT     = 0x00,  // 2D, no loop
    SOUND_MODE_LOOP_OFF    = 0x01,  // play once
    SOUND_MODE_LOOP_NORMAL = 0x02,  // loop the whole sound without a gap
    SOUND_MODE_2D          = 0x08,  // not positioned: plays at the listener
    SOUND_MODE_3D          = 0x10,  // positioned with set3DAttributes (mono files only)
    SOUND_MODE_HARDWARE    = 0x20,  // accepted, same as software here
    SOUND_MODE_SOFTWARE    = 0x40   // accepted, same as hardware here
};
