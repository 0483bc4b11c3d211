// ============================================================================
//  SoundSample — one sound created by a SoundSystem
//
//  A sample is decoded whole into one OpenAL buffer when it is created; a
//  stream keeps its file open and is decoded a little at a time by the channel
//  that plays it (SoundSystem::update refills it). A stream has one play
//  position, so it plays on one channel at a time: playing it again restarts
//  it on the new channel and stops the old one.
//
//  Owned by the SoundSystem that created it: release() frees it early, and the
//  system frees every sample it still has when it is released.
// ============================================================================
#pragma once
#include "audio/soundresult.h"

class SoundSystem;
class SoundChannel;
class SoundDecoder;

class SoundSample
{
public:
    SoundResult getLength(unsigned int* lengthMs) const;   // the sound's length in milliseconds
    SoundResult getMode(unsigned int* mode) const;         // the SoundModeFlags it was created with
    SoundResult release();                                 // stops its channels and frees it

    bool         isStream()    const { return stream; }
    bool         isLooped()    const;
    bool         is3D()        const;
    int          channelCount() const { return channels; }
    int          sampleRate()  const { return rate; }
    long long    frameCount()  const { return frames; }

private:
    friend class SoundSystem;
    friend class SoundChannel;

    SoundSample(SoundSystem* owner, unsigned int mode, bool stream);
    ~SoundSample();

    SoundSystem*  system;         // the system that created it; outlives it
    unsigned int  mode;           // SoundModeFlags given at creation
    bool          stream;         // true: decoded progressively by the playing channel
    int           channels;       // 1 (mono) or 2 (stereo)
    int           rate;           // sample frames per second
    long long     frames;         // length in sample frames
    unsigned int  buffer;         // OpenAL buffer with the whole sound; 0 for streams or without a device
    SoundDecoder* decoder;        // owned: the open file of a stream; null for samples
    SoundChannel* streamChannel;  // not owned: the channel now playing the stream, or null
};
