// ============================================================================
//  SoundChannel — one voice of a SoundSystem
//
//  The system makes a fixed number of channels at init, numbered from 0, and
//  keeps them until it is released, so a channel pointer stays valid for the
//  system's life. A channel is "in use" from playSound until it is stopped or
//  its sound ends; the system hands free channels to new sounds.
//
//  Without an audio device a channel has no OpenAL source and keeps time with
//  the system's clock instead, so isPlaying still ends when the sound would.
// ============================================================================
#pragma once
#include "audio/soundresult.h"
#include <OgreVector.h>

class SoundSystem;
class SoundSample;

class SoundChannel
{
public:
    static constexpr float MAX_PITCH = 8.0f;    // faster playback is clamped here

    SoundResult stop();
    SoundResult setPaused(bool paused);
    SoundResult getPaused(bool* paused) const;
    SoundResult setVolume(float volume);                                        // linear gain, 0..1 (more amplifies)
    SoundResult getVolume(float* volume) const;
    SoundResult setPitch(float pitch);                                          // playback rate, 1 = as recorded; > 0, at most MAX_PITCH
    SoundResult getPitch(float* pitch) const;
    SoundResult isPlaying(bool* playing);                                       // true while in use, paused or not
    SoundResult set3DAttributes(const Ogre::Vector3* position, const Ogre::Vector3* velocity); // null leaves one unchanged
    SoundResult get3DAttributes(Ogre::Vector3* position, Ogre::Vector3* velocity) const;      // null skips one
    SoundResult set3DMinMaxDistance(float minDistance, float maxDistance);      // full volume inside min, no more attenuation past max
    SoundResult getIndex(int* index) const;
    SoundResult getCurrentSound(SoundSample** sample) const;                    // null when free

private:
    friend class SoundSystem;
    friend class SoundSample;

    static const int STREAM_BUFFERS = 4;        // buffers queued on a streaming source

    SoundChannel();
    ~SoundChannel();
    void   start(SoundSample* sample, bool paused);   // called by SoundSystem::playSound
    void   release();                                 // back to free, source stopped and emptied
    bool   refill();                                  // streams: decode into processed buffers; false at the end
    bool   fillBuffer(unsigned int buffer);           // streams: decode one buffer; false when nothing was left
    double silentPlayedSeconds() const;               // silent output: time the sound has played

    SoundSystem*  system;                   // owner; set once at init
    int           index;                    // position in the system's channel table
    unsigned int  source;                   // OpenAL source; 0 without an audio device
    unsigned int  streamBuffers[STREAM_BUFFERS]; // OpenAL buffers cycled by a stream; 0 until first needed
    SoundSample*  sample;                   // not owned: what plays here; null when free
    bool          paused;                   // paused by the caller
    bool          streamEnded;              // a stream that is not looped has decoded its last frame
    float         volume;                   // last volume set
    float         pitch;                    // last playback rate set; 1 when started
    float         minDistance;              // 3D range, scene units
    float         maxDistance;
    Ogre::Vector3 position;                 // last 3D position set, scene units
    Ogre::Vector3 velocity;                 // last 3D velocity set, scene units per caller's time unit
    double        playedBefore;             // silent output: seconds played before the last unpause
    double        resumedAt;                // silent output: system clock at the last unpause
};
