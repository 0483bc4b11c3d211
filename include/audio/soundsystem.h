// ============================================================================
//  SoundSystem — the game's sound layer over OpenAL Soft
//
//  Life of a system: create, init with a channel count, set the 3D settings
//  and the file callbacks, create sounds and streams (decoded with libsndfile,
//  WAV and FLAC, read only through the callbacks), play them on channels,
//  move the listener and call update once per frame, release.
//
//  Without an audio device init still succeeds: the system logs one line and
//  runs silently, so every call keeps working and the game starts anyway.
//
//  Owns its OpenAL device and context, its channels and every sample it made.
//  One system is meant to exist at a time (OpenAL's current context is global).
// ============================================================================
#pragma once
#include "audio/soundresult.h"
#include "audio/soundfilecallbacks.h"
#include <OgreVector.h>
#include <chrono>
#include <vector>

class SoundSample;
class SoundChannel;
struct ALCdevice_struct;     // OpenAL's device and context, kept out of this header
struct ALCcontext_struct;

class SoundSystem
{
public:
    static const int CHANNEL_FREE = -1;      // playSound: take any free channel

    static SoundResult create(SoundSystem** system);

    SoundResult init(int maxChannels, unsigned int flags, void* extraDriverData);
    SoundResult set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    SoundResult setFileSystem(const SoundFileCallbacks& callbacks, int blockAlign);

    SoundResult createSound(const void* name, unsigned int mode, SoundSample** sample);  // decoded whole now
    SoundResult createStream(const void* name, unsigned int mode, SoundSample** sample); // decoded while it plays

    SoundResult playSound(int channelIndex, SoundSample* sample, bool paused, SoundChannel** channel);
    SoundResult getChannel(int channelIndex, SoundChannel** channel);
    SoundResult set3DListenerAttributes(int listener, const Ogre::Vector3* position, const Ogre::Vector3* velocity,
                                        const Ogre::Vector3* forward, const Ogre::Vector3* up);
    SoundResult get3DListenerAttributes(int listener, Ogre::Vector3* position, Ogre::Vector3* velocity,
                                        Ogre::Vector3* forward, Ogre::Vector3* up) const;   // null skips one
    SoundResult setMasterVolume(float volume);   // gain of the whole mix (the listener's), 1 = unchanged; >= 0
    SoundResult getMasterVolume(float* volume) const;
    SoundResult update();                    // refills the buffers of playing streams
    SoundResult release();                   // frees everything and deletes the system

    bool isSilent() const { return initialised && device == nullptr; }

private:
    friend class SoundSample;
    friend class SoundChannel;

    SoundSystem();
    ~SoundSystem();
    SoundResult createSample(const void* name, unsigned int mode, bool stream, SoundSample** sample);
    void        forgetSample(SoundSample* sample);     // called by SoundSample::release
    double      now() const;                           // seconds since create, for silent channels

    ALCdevice_struct*           device;        // owned; null before init or without an audio device
    ALCcontext_struct*          context;       // owned; null without a device
    bool                        initialised;   // init has run
    std::vector<SoundChannel*>  channels;      // owned, fixed at init; index = channel index
    std::vector<SoundSample*>   samples;       // owned; every live sample
    SoundFileCallbacks          files;         // how names become bytes; all null until setFileSystem
    int                         blockAlign;    // bytes per file read (reads are whole blocks)
    float                       rolloffScale;  // applied to every source
    float                       masterVolume;  // gain of the whole mix, the listener's AL_GAIN
    Ogre::Vector3               listenerPosition; // last listener attributes set, scene units
    Ogre::Vector3               listenerVelocity;
    Ogre::Vector3               listenerForward;
    Ogre::Vector3               listenerUp;
    std::chrono::steady_clock::time_point start; // clock origin for silent channels
};
