/*
 * Maps the car's speed to the engine channel's volume and pitch.
 */
#include "racescreen/enginesound.h"

#include <algorithm>

#include "audio/soundchannel.h"
#include "audio/soundmanager.h"

float EngineSound::volumeFor(float speed)
{
    // Volume grows linearly with speed and is not clamped here.
    return speed * VOLUME_PER_SPEED + IDLE_VOLUME;
}

float EngineSound::pitchFor(float speed)
{
    // Pitch slides from its resting value to its top value as speed rises to TOP_SPEED, then stays
    // there.
    const float revs = std::clamp(speed / TOP_SPEED, 0.0f, 1.0f);
    return PITCH_AT_REST + (PITCH_AT_TOP - PITCH_AT_REST) * revs;
}

void EngineSound::apply(SoundManager* sounds, int channelIndex, float speed)
{
    SoundChannel* channel = sounds ? sounds->GetSoundChannel(channelIndex) : nullptr;
    if (!channel)
        return;
    sounds->SetChannelVolume(channelIndex, volumeFor(speed));
    channel->setPitch(pitchFor(speed));
}
