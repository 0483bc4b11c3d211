/*
 * Holds one sound. A static sample keeps its decoded PCM in an OpenAL buffer, while a stream keeps
 * its decoder for channels to read from during play. The mode bits set at creation decide looping
 * and 3D, and release detaches the channels before deleting.
 */
#include "audio/soundsample.h"
#include "audio/soundchannel.h"
#include "audio/sounddecoder.h"
#include "audio/soundmode.h"
#include "audio/soundsystem.h"

#include <AL/al.h>

SoundSample::SoundSample(SoundSystem* owner, unsigned int createMode, bool isStream)
    : system(owner), mode(createMode), stream(isStream),
      channels(0), rate(0), frames(0), buffer(0), decoder(nullptr), streamChannel(nullptr)
{
}

SoundSample::~SoundSample()
{
    if (buffer)
        alDeleteBuffers(1, &buffer);
    delete decoder;
}

bool SoundSample::isLooped() const
{
    return (mode & SOUND_MODE_LOOP_NORMAL) != 0;
}

bool SoundSample::is3D() const
{
    return (mode & SOUND_MODE_3D) != 0;
}

SoundResult SoundSample::getLength(unsigned int* lengthMs) const
{
    if (!lengthMs)
        return SOUND_ERR_INVALID_PARAM;
    *lengthMs = rate > 0 ? static_cast<unsigned int>(frames * 1000 / rate) : 0;
    return SOUND_OK;
}

SoundResult SoundSample::getMode(unsigned int* createMode) const
{
    if (!createMode)
        return SOUND_ERR_INVALID_PARAM;
    *createMode = mode;
    return SOUND_OK;
}

SoundResult SoundSample::release()
{
    // No channel may keep playing (or pointing at) a sample that is gone.
    for (SoundChannel* channel : system->channels)
        if (channel->sample == this)
            channel->release();
    system->forgetSample(this);
    // The object is gone after this, so the caller must drop its pointer.
    delete this;
    return SOUND_OK;
}
