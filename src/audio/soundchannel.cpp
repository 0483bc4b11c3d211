/*
 * Plays one SoundSample at a time on an OpenAL source, or, when the channel has no source, only
 * keeps a clock so that isPlaying can tell when the sound would have ended. start resets every
 * setting and either attaches the sample's whole buffer or, for a streamed sample, takes over that
 * sample's single play position and queues decoded buffers, which refill then tops up. Setters
 * keep their values on the channel and push them to the source when there is one. release detaches
 * the sample and is reached from stop, start, the destructor and isPlaying once a sound is over.
 */
#include "audio/soundchannel.h"
#include "audio/sounddecoder.h"
#include "audio/soundsample.h"
#include "audio/soundsystem.h"

#include <AL/al.h>
#include <algorithm>
#include <vector>

// Starts with no source (0) and index -1; start reads system's clock, so system must be set before
// the first start.
SoundChannel::SoundChannel()
    : system(nullptr), index(-1), source(0), streamBuffers{0, 0, 0, 0}, sample(nullptr),
      paused(false), streamEnded(false), volume(1.0f), pitch(1.0f), minDistance(1.0f),
      maxDistance(10000.0f), position(Ogre::Vector3::ZERO), velocity(Ogre::Vector3::ZERO), playedBefore(0.0), resumedAt(0.0)
{
}

SoundChannel::~SoundChannel()
{
    // release must run first: it stops the source and sets its buffer to 0, which unqueues the
    // stream buffers, and OpenAL does not delete a buffer that a source still holds.
    release();
    if (source)
        alDeleteSources(1, &source);
    for (unsigned int& b : streamBuffers)
        if (b)
            alDeleteBuffers(1, &b);
}

void SoundChannel::start(SoundSample* s, bool startPaused)
{
    // Every setting goes back to its default here, so values given to an idle channel do not carry
    // into the new sound.
    release();
    sample       = s;
    paused       = startPaused;
    streamEnded  = false;
    volume       = 1.0f;
    pitch        = 1.0f;
    minDistance  = 1.0f;
    maxDistance  = 10000.0f;
    position     = Ogre::Vector3::ZERO;
    velocity     = Ogre::Vector3::ZERO;
    playedBefore = 0.0;
    resumedAt    = system->now();

    if (s->stream)
    {
        // One play position per stream: the newest channel takes it over.
        if (s->streamChannel && s->streamChannel != this)
            s->streamChannel->release();
        s->streamChannel = this;
        if (s->decoder)
            s->decoder->rewind();
    }
    // Without a source the channel only keeps time: the stream takeover above still happens, but
    // nothing is queued or played.
    if (!source)
        return;

    const bool positioned = s->is3D();
    // A 2D sound is made listener-relative at position 0 with no rolloff, so it sits at the
    // listener and distance never attenuates it.
    alSourcei(source, AL_SOURCE_RELATIVE, positioned ? AL_FALSE : AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, positioned ? system->rolloffScale : 0.0f);
    alSourcef(source, AL_REFERENCE_DISTANCE, minDistance);
    alSourcef(source, AL_MAX_DISTANCE, maxDistance);
    alSourcef(source, AL_GAIN, volume);
    alSourcef(source, AL_PITCH, pitch);

    if (s->stream)
    {
        alSourcei(source, AL_LOOPING, AL_FALSE);   // a stream loops by rewinding its decoder
        if (!streamBuffers[0])
            alGenBuffers(STREAM_BUFFERS, streamBuffers);
        // Queues the stream buffers in order and stops at the first one the decoder cannot fill,
        // so a short file may queue only some of them.
        for (unsigned int b : streamBuffers)
        {
            if (!fillBuffer(b))
                break;
            alSourceQueueBuffers(source, 1, &b);
        }
    }
    else
    {
        alSourcei(source, AL_LOOPING, s->isLooped() ? AL_TRUE : AL_FALSE);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(s->buffer));
    }
    if (!paused)
        alSourcePlay(source);
}

void SoundChannel::release()
{
    if (!sample)
        return;
    if (source)
    {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);   // unqueues every buffer of a stream
    }
    // Frees the stream's play position only if this channel still holds it, so a channel that was
    // taken over does not clear the new owner.
    if (sample->streamChannel == this)
        sample->streamChannel = nullptr;
    sample      = nullptr;
    paused      = false;
    streamEnded = false;
}

bool SoundChannel::fillBuffer(unsigned int buffer)
{
    SoundDecoder* decoder = sample->decoder;
    if (!decoder || streamEnded)
        return false;
    // A quarter of a second per buffer: four of them cover a second, far more
    // than one frame, yet little memory per channel.
    const long long wanted = std::max(1, decoder->rate / 4);
    // At 44100 Hz stereo that is 11025 frames, 22050 samples, 44100 bytes; the max keeps a rate
    // below 4 at one frame.
    std::vector<short> pcm(static_cast<size_t>(wanted * decoder->channels));
    long long got = 0;
    bool rewound = false;
    while (got < wanted)
    {
        long long n = decoder->read(pcm.data() + got * decoder->channels, wanted - got);
        if (n > 0)
        {
            got += n;
            rewound = false;
            continue;
        }
        // End of the file: a looped stream carries straight on from the start
        // inside the same buffer, so the seam has no gap.
        if (!sample->isLooped() || rewound || !decoder->rewind())
            break;
        // rewound ends the loop when a read straight after a rewind still yields nothing, as an
        // empty file would, instead of rewinding forever.
        rewound = true;
    }
    if (got == 0)
    {
        streamEnded = true;
        return false;
    }
    alBufferData(buffer, decoder->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(got * decoder->channels * sizeof(short)), decoder->rate);
    return true;
}

bool SoundChannel::refill()
{
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // Each processed buffer is refilled and queued again; one the decoder cannot fill stays
    // unqueued, so the queue shrinks as the stream ends.
    while (processed-- > 0)
    {
        ALuint b = 0;
        alSourceUnqueueBuffers(source, 1, &b);
        if (fillBuffer(b))
            alSourceQueueBuffers(source, 1, &b);
    }
    ALint queued = 0, state = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // The source ran dry between two updates: start it again on what was refilled.
    if (queued > 0 && state == AL_STOPPED && !paused)
        alSourcePlay(source);
    // false once every buffer has played out and none could be refilled.
    return queued > 0;
}

double SoundChannel::silentPlayedSeconds() const
{
    // Example: 2 s played before a pause, resumed at 10 s, asked at 11.5 s gives 3.5 s; while
    // paused the count stands still.
    return playedBefore + (paused ? 0.0 : system->now() - resumedAt);
}

SoundResult SoundChannel::stop()
{
    release();
    return SOUND_OK;
}

SoundResult SoundChannel::setPaused(bool pause)
{
    if (!sample)
        return SOUND_ERR_INVALID_HANDLE;
    if (pause == paused)
        return SOUND_OK;
    // The elapsed time is folded in before paused flips, since silentPlayedSeconds reads paused.
    if (pause)
        playedBefore = silentPlayedSeconds();
    else
        resumedAt = system->now();
    paused = pause;
    if (source)
    {
        if (pause)
            alSourcePause(source);
        else
            alSourcePlay(source);
    }
    return SOUND_OK;
}

SoundResult SoundChannel::getPaused(bool* result) const
{
    if (!result)
        return SOUND_ERR_INVALID_PARAM;
    *result = paused;
    return sample ? SOUND_OK : SOUND_ERR_INVALID_HANDLE;
}

SoundResult SoundChannel::setVolume(float v)
{
    volume = std::max(0.0f, v);
    if (source)
        alSourcef(source, AL_GAIN, volume);
    return sample ? SOUND_OK : SOUND_ERR_INVALID_HANDLE;
}

SoundResult SoundChannel::setPitch(float p)
{
    // Rejects zero, negatives and NaN; large pitches are cut to MAX_PITCH.
    if (!(p > 0.0f))
        return SOUND_ERR_INVALID_PARAM;
    pitch = std::min(p, MAX_PITCH);
    if (source)
        alSourcef(source, AL_PITCH, pitch);
    return sample ? SOUND_OK : SOUND_ERR_INVALID_HANDLE;
}

SoundResult SoundChannel::getPitch(float* result) const
{
    if (!result)
        return SOUND_ERR_INVALID_PARAM;
    *result = pitch;
    return SOUND_OK;
}

SoundResult SoundChannel::getVolume(float* result) const
{
    if (!result)
        return SOUND_ERR_INVALID_PARAM;
    *result = volume;
    return SOUND_OK;
}

SoundResult SoundChannel::isPlaying(bool* playing)
{
    if (!playing)
        return SOUND_ERR_INVALID_PARAM;
    *playing = false;
    if (!sample)
        return SOUND_OK;
    // A paused sound counts as playing and is never released here.
    if (paused)
    {
        *playing = true;
        return SOUND_OK;
    }
    if (source)
    {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // A stream that ran dry is still playing until its decoder has ended.
        *playing = state == AL_PLAYING || state == AL_PAUSED || (sample->stream && !streamEnded);
    }
    else
    {
        // If getLength fails, lengthMs stays 0, so a non-looped sound counts as finished.
        unsigned int lengthMs = 0;
        sample->getLength(&lengthMs);
        *playing = sample->isLooped() || silentPlayedSeconds() * 1000.0 < lengthMs;
    }
    // A finished sound is released here, which frees the channel and a stream's play position.
    if (!*playing)
        release();
    return SOUND_OK;
}

SoundResult SoundChannel::set3DAttributes(const Ogre::Vector3* newPosition, const Ogre::Vector3* newVelocity)
{
    if (!sample)
        return SOUND_ERR_INVALID_HANDLE;
    // A 2D sound keeps no position or velocity; the call succeeds and changes nothing.
    if (!sample->is3D())
        return SOUND_OK;   // a 2D sound stays at the listener
    if (newPosition)
    {
        position = *newPosition;
        if (source)
            alSource3f(source, AL_POSITION, position.x, position.y, position.z);
    }
    if (newVelocity)
    {
        velocity = *newVelocity;
        if (source)
            alSource3f(source, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    }
    return SOUND_OK;
}

SoundResult SoundChannel::get3DAttributes(Ogre::Vector3* currentPosition, Ogre::Vector3* currentVelocity) const
{
    if (currentPosition)
        *currentPosition = position;
    if (currentVelocity)
        *currentVelocity = velocity;
    return sample ? SOUND_OK : SOUND_ERR_INVALID_HANDLE;
}

SoundResult SoundChannel::set3DMinMaxDistance(float minD, float maxD)
{
    // Equal distances and a minimum of 0 are accepted; a failed check changes nothing.
    if (minD < 0.0f || maxD < minD)
        return SOUND_ERR_INVALID_PARAM;
    minDistance = minD;
    maxDistance = maxD;
    if (source)
    {
        alSourcef(source, AL_REFERENCE_DISTANCE, minDistance);
        alSourcef(source, AL_MAX_DISTANCE, maxDistance);
    }
    return sample ? SOUND_OK : SOUND_ERR_INVALID_HANDLE;
}

SoundResult SoundChannel::getIndex(int* result) const
{
    if (!result)
        return SOUND_ERR_INVALID_PARAM;
    *result = index;
    return SOUND_OK;
}

SoundResult SoundChannel::getCurrentSound(SoundSample** result) const
{
    if (!result)
        return SOUND_ERR_INVALID_PARAM;
    *result = sample;
    return SOUND_OK;
}
