// Shared set-up of the sound tests: an Ogre root without a render system,
// the resource group "General" on the generated sounds, a captured log, and
// OpenAL Soft's wave output so a test can listen to what was played.
#pragma once
#include <gtest/gtest.h>
#include <Ogre.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/soundmanager.h"
#include "core/headlessengine.h"
#include "logcapture.h"

namespace audiotest
{
    // Every test process plays into this file (OpenAL Soft's "wave" driver);
    // it is complete once the sound system that wrote it has been released.
    std::string captureFile();

    // A fresh temporary folder, removed with the test process.
    std::string makeTempDir();

    // A short mono sine tone written with libsndfile (WAV or FLAC by extension).
    void writeTone(const std::string& path, double seconds, double frequency, int format);

    // The captured mix: per output channel, then windowed RMS values.
    struct Capture
    {
        int                              rate = 0;
        std::vector<std::vector<float>>  channels;     // de-interleaved samples
        double rms(double from, double to, int channel = -1) const;   // seconds; -1 = all channels
        double onset(double threshold = 1e-3) const;                  // first 10 ms window above threshold; -1 none
        double lastSound(double threshold) const;                     // end of the last 10 ms window above threshold
    };
    Capture readCapture();

    // An Ogre root with "General" on build/game/media/general (plus an optional
    // extra folder), and a capture of every log line.
    class AudioTest : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;
        void addToGroup(const std::string& folder, const std::string& group);
        int  countLog(const std::string& fragment) const;   // lines holding `fragment`
        void clearLog();
        // Calls FrameStarted every 16 ms for the given time, like the race does.
        void runFrames(double seconds, Ogre::SceneNode* listener = nullptr);

        std::unique_ptr<LogCapture>     log;                // every line; made before the engine, released after it
        std::unique_ptr<HeadlessEngine> engine;             // root without a render system
        Ogre::SceneManager*             scene  = nullptr;   // owned by the engine's root
        SoundManager*                   sound  = nullptr;   // owned
    };
}
