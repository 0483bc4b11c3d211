/*
 * Implements the sound system over OpenAL: one device and context, a fixed set of channels that
 * each own a source, and samples loaded through caller-supplied file callbacks. create and then
 * init must run first; most calls return SOUND_ERR_UNINITIALIZED until init succeeds. Without an
 * audio device, init still succeeds and every call keeps its bookkeeping but skips OpenAL, so
 * sound runs silently. Streaming channels are refilled only in update, so it must be called
 * regularly.
 */
#include "audio/soundsystem.h"

#include "core/log.h"
#include "audio/soundchannel.h"
#include "audio/sounddecoder.h"
#include "audio/soundmode.h"
#include "audio/soundsample.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <OgreStringConverter.h>
#include <algorithm>
#include <cassert>

namespace
{

    // Scaled by distanceFactor in set3DSettings; a factor of 1 gives 343.3 units per second.
    const float SPEED_OF_SOUND = 343.3f;   // metres per second
}

// The listener starts at the origin facing -Z with +Y up, and start is the zero point for now().
SoundSystem::SoundSystem()
    : device(nullptr), context(nullptr), initialised(false), files{nullptr, nullptr, nullptr, nullptr},
      blockAlign(2048), rolloffScale(1.0f), masterVolume(1.0f), listenerPosition(Ogre::Vector3::ZERO),
      listenerVelocity(Ogre::Vector3::ZERO), listenerForward(Ogre::Vector3::NEGATIVE_UNIT_Z),
      listenerUp(Ogre::Vector3::UNIT_Y), start(std::chrono::steady_clock::now())
{
}

SoundSystem::~SoundSystem()
{
    // Channels first (they reference samples and own sources), then samples
    // (they own buffers), then the context and the device.
    for (SoundChannel* channel : channels)
        delete channel;
    channels.clear();
    for (SoundSample* sample : samples)
        delete sample;
    samples.clear();
    if (context)
    {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device)
        alcCloseDevice(device);
}

// Only allocates the object; no device is opened until init.
SoundResult SoundSystem::create(SoundSystem** system)
{
    if (!system)
        return SOUND_ERR_INVALID_PARAM;
    *system = new SoundSystem();
    return SOUND_OK;
}

SoundResult SoundSystem::release()
{
    // The object is deleted, so the caller's pointer is dangling afterwards.
    delete this;
    return SOUND_OK;
}

double SoundSystem::now() const
{
    // Seconds since construction, on a clock that never goes backwards.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

SoundResult SoundSystem::init(int maxChannels, unsigned int flags, void* extraDriverData)
{
    // A second init fails without touching the existing device or channels.
    if (initialised)
        return SOUND_ERR_INITIALIZED;
    if (maxChannels <= 0)
        return SOUND_ERR_INVALID_PARAM;

    device = alcOpenDevice(nullptr);
    if (device)
    {
        context = alcCreateContext(device, nullptr);
        // If the context cannot be made current, both context and device are undone and the system
        // carries on with no device.
        if (!context || !alcMakeContextCurrent(context))
        {
            if (context)
                alcDestroyContext(context);
            alcCloseDevice(device);
            context = nullptr;
            device  = nullptr;
        }
    }
    if (!device)
        Log::line("SoundSystem", "No audio device could be opened: sound runs silently");
    else
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);

    channels.reserve(static_cast<size_t>(maxChannels));
    int withoutSource = 0;
    for (int i = 0; i < maxChannels; ++i)
    {
        SoundChannel* channel = new SoundChannel();
        channel->system = this;
        channel->index  = i;
        if (device)
        {
            // Clears any earlier error so the check below sees only this allocation.
            alGetError();
            alGenSources(1, &channel->source);
            // A channel without a source is still kept, so indices always run from 0 to
            // maxChannels-1; for example, 32 channels on a device with 24 voices leave 8 silent.
            if (alGetError() != AL_NO_ERROR)
            {
                channel->source = 0;
                ++withoutSource;
            }
        }
        channels.push_back(channel);
    }
    if (withoutSource > 0)
        Log::line("SoundSystem", "The audio device has too few voices: " + Ogre::StringConverter::toString(withoutSource) +
                                 " channels run silently");
    initialised = true;
    return SOUND_OK;
}

SoundResult SoundSystem::setMasterVolume(float volume)
{
    if (!initialised)
        return SOUND_ERR_UNINITIALIZED;
    // Written this way so that NaN is rejected along with negative values.
    if (!(volume >= 0.0f))
        return SOUND_ERR_INVALID_PARAM;
    masterVolume = volume;
    if (device)
        alListenerf(AL_GAIN, volume);
    return SOUND_OK;
}

SoundResult SoundSystem::getMasterVolume(float* volume) const
{
    if (!volume)
        return SOUND_ERR_INVALID_PARAM;
    *volume = masterVolume;
    return SOUND_OK;
}

SoundResult SoundSystem::set3DSettings(float dopplerScale, float distanceFactor, float rolloff)
{
    if (!initialised)
        return SOUND_ERR_UNINITIALIZED;
    // distanceFactor must be positive because it multiplies the speed of sound.
    if (dopplerScale < 0.0f || distanceFactor <= 0.0f || rolloff < 0.0f)
        return SOUND_ERR_INVALID_PARAM;
    rolloffScale = rolloff;
    if (device)
    {
        alDopplerFactor(dopplerScale);
        alSpeedOfSound(SPEED_OF_SOUND * distanceFactor);   // distanceFactor = scene units per metre
    }
    return SOUND_OK;
}

SoundResult SoundSystem::setFileSystem(const SoundFileCallbacks& callbacks, int align)
{
    // All four callbacks are required; an align of 0 means 2048.
    if (!callbacks.open || !callbacks.close || !callbacks.read || !callbacks.seek || align < 0)
        return SOUND_ERR_INVALID_PARAM;
    files      = callbacks;
    blockAlign = align > 0 ? align : 2048;
    return SOUND_OK;
}

SoundResult SoundSystem::createSound(const void* name, unsigned int mode, SoundSample** sample)
{
    return createSample(name, mode, false, sample);
}

SoundResult SoundSystem::createStream(const void* name, unsigned int mode, SoundSample** sample)
{
    return createSample(name, mode, true, sample);
}

SoundResult SoundSystem::createSample(const void* name, unsigned int mode, bool stream, SoundSample** result)
{
    if (!result)
        return SOUND_ERR_INVALID_PARAM;
    *result = nullptr;
    if (!initialised)
        return SOUND_ERR_UNINITIALIZED;

    SoundDecoder* decoder = nullptr;
    // The decoder opens and reads the file through the callbacks, passing name to them unchanged.
    SoundResult r = SoundDecoder::open(files, blockAlign, name, &decoder);
    if (r != SOUND_OK)
        return r;

    SoundSample* sample = new SoundSample(this, mode, stream);
    sample->channels = decoder->channels;
    sample->rate     = decoder->rate;
    sample->frames   = decoder->frames;

    if (stream)
    {
        // The sample now owns the decoder and deletes it in its destructor.
        sample->decoder = decoder;   // decoded while it plays
    }
    else
    {
        // Decode in pieces rather than trusting the frame count of the header:
        // a damaged or hostile header may claim far more than the file holds.
        const long long PIECE_FRAMES = 16384;
        std::vector<short> pcm;
        long long got = 0;
        for (;;)
        {
            // The buffer grows by one piece per pass. For stereo, reading the second piece sizes
            // it to (16384 + 16384) × 2 shorts.
            pcm.resize(static_cast<size_t>((got + PIECE_FRAMES) * decoder->channels));
            const long long n = decoder->read(pcm.data() + got * decoder->channels, PIECE_FRAMES);
            // Zero or a negative count ends decoding; whatever was read before that is kept.
            if (n <= 0)
                break;
            got += n;
        }
        pcm.resize(static_cast<size_t>(got * decoder->channels));
        delete decoder;
        // A file that decodes to nothing fails with SOUND_ERR_FILE_EOF.
        if (got <= 0)
        {
            delete sample;
            return SOUND_ERR_FILE_EOF;
        }
        // The header's frame count is replaced by the number of frames actually decoded, which is
        // what getLength reports.
        sample->frames = got;
        if (device)
        {
            alGetError();
            alGenBuffers(1, &sample->buffer);
            if (alGetError() == AL_NO_ERROR)
                alBufferData(sample->buffer, sample->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                             pcm.data(), static_cast<ALsizei>(got * sample->channels * sizeof(short)), sample->rate);
            // This catches a failure of either alGenBuffers or alBufferData, since neither one
            // clears the error.
            if (alGetError() != AL_NO_ERROR)
            {
                delete sample;
                return SOUND_ERR_MEMORY;
            }
        }
    }
    samples.push_back(sample);
    *result = sample;
    return SOUND_OK;
}

void SoundSystem::forgetSample(SoundSample* sample)
{
    // Removes every occurrence of the sample without deleting it; SoundSample::release does the
    // delete.
    samples.erase(std::remove(samples.begin(), samples.end(), sample), samples.end());
}

SoundResult SoundSystem::playSound(int channelIndex, SoundSample* sample, bool paused, SoundChannel** channel)
{
    if (channel)
        *channel = nullptr;
    if (!initialised)
        return SOUND_ERR_UNINITIALIZED;
    if (!sample)
        return SOUND_ERR_INVALID_PARAM;
    // A stream whose decoder is missing has nothing to play.
    if (sample->stream && !sample->decoder)
        return SOUND_ERR_NOT_READY;

    SoundChannel* target = nullptr;
    // Channels are scanned from index 0, so the lowest idle channel is used; when every channel is
    // busy the call fails with SOUND_ERR_CHANNEL_ALLOC.
    if (channelIndex == CHANNEL_FREE)
    {
        // Take the lowest free channel; isPlaying frees channels whose sound ended.
        for (SoundChannel* c : channels)
        {
            bool busy = false;
            c->isPlaying(&busy);
            if (!busy)
            {
                target = c;
                break;
            }
        }
        if (!target)
            return SOUND_ERR_CHANNEL_ALLOC;
    }
    else
    {
        if (channelIndex < 0 || channelIndex >= static_cast<int>(channels.size()))
            return SOUND_ERR_INVALID_HANDLE;
        target = channels[static_cast<size_t>(channelIndex)];
    }
    // An explicit index takes that channel even if it is playing, replacing its sound.
    target->start(sample, paused);
    if (channel)
        *channel = target;
    return SOUND_OK;
}

SoundResult SoundSystem::getChannel(int channelIndex, SoundChannel** channel)
{
    if (!channel)
        return SOUND_ERR_INVALID_PARAM;
    *channel = nullptr;
    if (!initialised)
        return SOUND_ERR_UNINITIALIZED;
    if (channelIndex < 0 || channelIndex >= static_cast<int>(channels.size()))
        return SOUND_ERR_INVALID_HANDLE;
    *channel = channels[static_cast<size_t>(channelIndex)];
    return SOUND_OK;
}

SoundResult SoundSystem::set3DListenerAttributes(int listener, const Ogre::Vector3* position,
                                                 const Ogre::Vector3* velocity, const Ogre::Vector3* forward,
                                                 const Ogre::Vector3* up)
{
    if (!initialised)
        return SOUND_ERR_UNINITIALIZED;
    // Only listener 0 exists.
    if (listener != 0)
        return SOUND_ERR_INVALID_PARAM;   // one listener
    if (position) listenerPosition = *position;
    if (velocity) listenerVelocity = *velocity;
    // Orientation changes only when both vectors are given, because OpenAL takes them together as
    // one six-float value.
    if (forward && up)
    {
        listenerForward = *forward;
        listenerUp      = *up;
    }
    // The values are stored even with no device, so get3DListenerAttributes returns them either
    // way.
    if (!device)
        return SOUND_OK;
    if (position)
        alListener3f(AL_POSITION, position->x, position->y, position->z);
    if (velocity)
        alListener3f(AL_VELOCITY, velocity->x, velocity->y, velocity->z);
    if (forward && up)
    {
        const ALfloat orientation[6] = { forward->x, forward->y, forward->z, up->x, up->y, up->z };
        alListenerfv(AL_ORIENTATION, orientation);
    }
    return SOUND_OK;
}

SoundResult SoundSystem::get3DListenerAttributes(int listener, Ogre::Vector3* position, Ogre::Vector3* velocity,
                                                 Ogre::Vector3* forward, Ogre::Vector3* up) const
{
    if (listener != 0)
        return SOUND_ERR_INVALID_PARAM;
    if (position) *position = listenerPosition;
    if (velocity) *velocity = listenerVelocity;
    if (forward)  *forward  = listenerForward;
    if (up)       *up       = listenerUp;
    return SOUND_OK;
}

SoundResult SoundSystem::update()
{
    if (!initialised)
        return SOUND_ERR_UNINITIALIZED;
    // Only streams need work every frame. A channel whose sound ended is
    // noticed when someone asks (isPlaying, or playSound looking for a free
    // channel), which keeps this cheap with every channel busy.
    for (SoundChannel* channel : channels)
        if (channel->sample && channel->source && channel->sample->stream)
            channel->refill();
    return SOUND_OK;
}
