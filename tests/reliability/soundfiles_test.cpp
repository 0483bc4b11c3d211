// Damaged sound files, loaded the game's way: through the resource group
// "General" and the sound layer's file callbacks, on OpenAL Soft's null
// output. Each row ends in a playable sound or in index 0 with one log
// line, never in a crash or an attempt to allocate what the header claims.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sndfile.h>
#include <vector>

#include <OgreResourceGroupManager.h>

#include "audio/soundmanager.h"
#include "core/headlessengine.h"
#include "corruption.h"

namespace
{
    // A short tone encoded by libsndfile in the given format.
    std::string encode(int format, int channels, int frames)
    {
        ScratchDir dir;
        const std::string path = dir.path() + "/tone";
        SF_INFO info;
        std::memset(&info, 0, sizeof(info));
        info.samplerate = 22050;
        info.channels   = channels;
        info.format     = format;
        SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(nullptr, out) << sf_strerror(nullptr);
        std::vector<short> pcm(static_cast<size_t>(frames * channels));
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<short>((i * 997) % 20000 - 10000);
        sf_writef_short(out, pcm.data(), frames);
        sf_close(out);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The FLAC stream header with its 36-bit total sample count set to the
    // largest value: a 137 GB sound in a file of a few hundred bytes.
    std::string claimHugeLength(std::string flac)
    {
        EXPECT_EQ(0, flac.compare(0, 4, "fLaC"));
        flac[21] = static_cast<char>(flac[21] | 0x0f);
        for (int i = 22; i < 26; ++i)
            flac[i] = static_cast<char>(0xff);
        return flac;
    }

    // The WAV data chunk claims 4 GB.
    std::string claimHugeData(std::string wav)
    {
        size_t data = wav.find("data");
        EXPECT_NE(std::string::npos, data);
        for (size_t i = data + 4; i < data + 8; ++i)
            wav[i] = static_cast<char>(0xff);
        return wav;
    }

    // The WAV format chunk claims about 1.5 billion frames a second.
    std::string claimHugeRate(std::string wav)
    {
        const size_t rate = wav.find("fmt ") + 12;
        const unsigned char bytes[4] = {0x40, 0x1f, 0x00, 0x5b};
        for (size_t i = 0; i < 4; ++i)
            wav[rate + i] = static_cast<char>(bytes[i]);
        return wav;
    }

    // One engine root without a render system and a sound manager on the null output.
    class SoundFiles : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            setenv("ALSOFT_DRIVERS", "null", 1);
            engine.reset(new HeadlessEngine());
            sounds = new SoundManager();
            sounds->Initialize();
        }
        void TearDown() override
        {
            delete sounds;
            engine.reset();
        }

        LogCapture                      log;              // first in, last out: it may own the log manager
        ScratchDir                      dir;              // the "General" group's folder, added once it is filled
        std::unique_ptr<HeadlessEngine> engine;           // root without a render system
        SoundManager*                   sounds = nullptr; // owned
    };
}

TEST_F(SoundFiles, DamagedFilesLoadOrFailWithOneLine)
{
    const std::string wav  = encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 4000);
    const std::string flac = encode(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 4000);
    // `loads`: as a sample (decoded whole now) and as a stream (decoded while it plays).
    struct Row { const char* file; bool exists; std::string bytes; bool loads; bool streams; };
    const Row rows[] = {
        { "missing.wav",       false, "",                                    false, false },
        { "empty.wav",         true,  "",                                    false, false },
        { "empty.flac",        true,  "",                                    false, false },
        { "header-only.wav",   true,  wav.substr(0, 20),                     false, false },
        { "cut-in-data.wav",   true,  wav.substr(0, wav.size() / 2),         true, true },
        { "header-only.flac",  true,  flac.substr(0, 30),                    false, false },
        // libFLAC gives no frame of a stream cut inside a frame when the whole
        // sound is decoded at once; the stream plays what decodes
        { "cut-in-data.flac",  true,  flac.substr(0, flac.size() / 2),       false, true  },
        { "garbage.wav",       true,  reliability::garbage(8192, 5),         false, false },
        { "garbage.flac",      true,  "fLaC" + reliability::garbage(8192, 9), false, false },
        { "text.wav",          true,  std::string(100000, 'a') + "\n",       false, false },
        { "huge-length.flac",  true,  claimHugeLength(flac),                 true, true },
        { "huge-data.wav",     true,  claimHugeData(wav),                    true, true },
        // a quarter of a second of it would be a 760 MB stream buffer
        { "huge-rate.wav",     true,  claimHugeRate(wav),                    false, false },
        { "good.wav",          true,  wav,                                   true, true },
        { "good.flac",         true,  flac,                                  true, true },
    };
    for (const Row& row : rows)
        if (row.exists)
            dir.write(row.file, row.bytes);
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(dir.path(), "FileSystem", "General");
    Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup("General");

    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file);
        for (int type : {SOUND_TYPE_3D, SOUND_TYPE_STREAM_LOOPED})
        {
            const size_t before = log.lines.size();
            const int index = sounds->CreateSound(row.file, type);
            const size_t lines = log.lines.size() - before;
            if (type == SOUND_TYPE_3D ? row.loads : row.streams)
            {
                EXPECT_NE(0, index);
                EXPECT_EQ(0u, lines) << log.all();
                int channel = -1;
                sounds->PlaySound(index, nullptr, &channel);
                sounds->FrameStarted(nullptr, 0.016f);
                sounds->StopSound(&channel);
            }
            else
            {
                EXPECT_EQ(0, index);
                EXPECT_EQ(1u, lines) << log.all();
            }
        }
    }
}
