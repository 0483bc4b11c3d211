// Shared body of the sound harnesses: a silent sound system reads the input
// through the file callbacks as a whole sound and as a stream that plays.
#pragma once

#include <cassert>
#include <cstdlib>

#include "audio/soundchannel.h"
#include "audio/soundmode.h"
#include "audio/soundsample.h"
#include "audio/soundsystem.h"
#include "fuzzsupport.h"

namespace fuzz
{
    inline SoundSystem* soundSystem()
    {
        static SoundSystem* system = nullptr;   // lives for the process
        if (!system)
        {
            quietLog();
            setenv("ALSOFT_DRIVERS", "null", 1);
            SoundSystem::create(&system);
            system->init(8, 0, nullptr);
            system->setFileSystem(memoryCallbacks(), 2048);
        }
        return system;
    }

    inline int decodeSound(const uint8_t* data, size_t size)
    {
        SoundSystem* system = soundSystem();
        MemoryFile file{data, size};

        SoundSample* sample = nullptr;
        if (system->createSound(&file, SOUND_MODE_SOFTWARE | SOUND_MODE_2D, &sample) == SOUND_OK)
        {
            unsigned int ms = 0;
            sample->getLength(&ms);
            sample->release();
        }

        SoundSample* stream = nullptr;
        if (system->createStream(&file, SOUND_MODE_LOOP_NORMAL | SOUND_MODE_2D, &stream) == SOUND_OK)
        {
            SoundChannel* channel = nullptr;
            system->playSound(SoundSystem::CHANNEL_FREE, stream, false, &channel);
            for (int i = 0; i < 4; ++i)
                system->update();
            stream->release();
        }
        assert(openMemoryFiles() == 0 && "a sound file was left open");
        return 0;
    }
}
