/*
 * Implements the sound tests' shared helpers. A file-scope WaveOutput, built at static
 * initialisation, makes a scratch folder and, unless ALSOFT_DRIVERS is already set, writes an
 * OpenAL Soft config there that sends output to a 44.1 kHz stereo wave file, then points
 * ALSOFT_CONF at it. readCapture loads that file into a Capture, whose onset and lastSound scan 10
 * ms windows through rms. AudioTest builds the log capture, the headless engine and scene, then
 * the sound manager, and TearDown releases them in reverse.
 */
#include "audiotest.h"

#include "scratchdir.h"

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace audiotest
{
    namespace
    {
        // Points OpenAL Soft at its wave writer before any device opens. A
        // process started with ALSOFT_DRIVERS of its own (the no-device test
        // runs one) keeps that choice.
        struct WaveOutput
        {
            ScratchDir  folder{"ravelin-audio-"};   // the wave, its settings and the tests' folders
            std::string wave = folder.path() + "/mix.wav";
            WaveOutput()
            {
                if (std::getenv("ALSOFT_DRIVERS"))
                    return;
                const std::string conf = folder.write("alsoft.conf",
                    "[general]\ndrivers=wave\nfrequency=44100\nchannels=stereo\n[wave]\nfile=" + wave + "\n");
                // Overwrite is 1, so an inherited ALSOFT_CONF is replaced; it has to be set before
                // OpenAL opens a device.
                setenv("ALSOFT_CONF", conf.c_str(), 1);
            }
        };
        WaveOutput waveOutput;
        int        tempCount = 0;
    }

    std::string captureFile()
    {
        return waveOutput.wave;
    }

    std::string makeTempDir()
    {
        // Names run dir1, dir2 and so on within one process, all inside the same scratch folder as
        // the wave file.
        const std::string dir = waveOutput.folder.path() + "/dir" + std::to_string(++tempCount);
        std::filesystem::create_directories(dir);
        return dir;
    }

    void writeTone(const std::string& path, double seconds, double frequency, int format)
    {
        SF_INFO info = {};
        info.samplerate = 44100;
        info.channels   = 1;
        info.format     = format;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        // The sample count truncates, so 1.0 s gives 44100 samples.
        std::vector<short> pcm(static_cast<size_t>(seconds * info.samplerate));
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<short>(12000 * std::sin(2 * M_PI * frequency * i / info.samplerate));
        sf_writef_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size()));
        sf_close(file);
    }

    double Capture::rms(double from, double to, int channel) const
    {
        double sum = 0;
        size_t count = 0;
        // from is clamped at zero and each channel's end at its length; a window past the end or
        // with to <= from adds nothing, and rms returns 0.
        const size_t a = static_cast<size_t>(std::max(0.0, from) * rate);
        for (size_t c = 0; c < channels.size(); ++c)
        {
            if (channel >= 0 && static_cast<int>(c) != channel)
                continue;
            const size_t b = std::min(channels[c].size(), static_cast<size_t>(to * rate));
            for (size_t i = a; i < b; ++i, ++count)
                sum += double(channels[c][i]) * channels[c][i];
        }
        // count spans every selected channel, so channel -1 gives one RMS over all channels
        // pooled; a 10 ms window at 44100 Hz covers about 441 samples per channel.
        return count ? std::sqrt(sum / count) : 0.0;
    }

    double Capture::onset(double threshold) const
    {
        // Length comes from channel 0; an empty capture skips the loop and returns -1.
        const double length = channels.empty() ? 0 : double(channels[0].size()) / rate;
        for (double t = 0; t + 0.01 <= length; t += 0.01)
            if (rms(t, t + 0.01) > threshold)
                return t;
        return -1;
    }

    double Capture::lastSound(double threshold) const
    {
        const double length = channels.empty() ? 0 : double(channels[0].size()) / rate;
        // Scans backwards and returns the end of the loudest-late window, so lastSound minus onset
        // measures how long sound was heard.
        for (double t = length - 0.01; t >= 0; t -= 0.01)
            if (rms(t, t + 0.01) > threshold)
                return t + 0.01;
        return -1;
    }

    Capture readCapture()
    {
        Capture capture;
        SF_INFO info = {};
        SNDFILE* file = sf_open(captureFile().c_str(), SFM_READ, &info);
        // A missing or unreadable file leaves rate 0 and no channels, which tests check with rate
        // > 0.
        if (!file)
            return capture;
        std::vector<float> frames(static_cast<size_t>(info.frames * info.channels));
        sf_readf_float(file, frames.data(), info.frames);
        sf_close(file);
        capture.rate = info.samplerate;
        capture.channels.assign(static_cast<size_t>(info.channels), std::vector<float>());
        // Frames arrive interleaved: sample i of channel c sits at i * channels + c.
        for (int c = 0; c < info.channels; ++c)
            for (sf_count_t i = 0; i < info.frames; ++i)
                capture.channels[static_cast<size_t>(c)].push_back(frames[static_cast<size_t>(i * info.channels + c)]);
        return capture;
    }

    void AudioTest::SetUp()
    {
        // Made before the engine so its start-up lines are captured too.
        log.reset(new LogCapture());   // owns the log manager the engine logs into
        engine.reset(new HeadlessEngine());
        scene = engine->getRoot()->createSceneManager();
        addToGroup("media/general", "General");
        sound = new SoundManager();
    }

    void AudioTest::TearDown()
    {
        delete sound;
        engine.reset();
        log.reset();
    }

    void AudioTest::addToGroup(const std::string& folder, const std::string& group)
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        // Only created when missing, so later calls for "General" just add another location.
        if (!groups.resourceGroupExists(group))
            groups.createResourceGroup(group);
        groups.addResourceLocation(folder, "FileSystem", group);
    }

    int AudioTest::countLog(const std::string& fragment) const
    {
        return log->containing(fragment);
    }

    void AudioTest::clearLog()
    {
        log->lines.clear();
    }

    void AudioTest::runFrames(double seconds, Ogre::SceneNode* listener)
    {
        if (!listener)
            listener = scene->getRootSceneNode();
        // Frames run in real time but always report 16 ms, so the number of frames depends on how
        // long each sleep really takes.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            sound->FrameStarted(listener, 16);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
}
