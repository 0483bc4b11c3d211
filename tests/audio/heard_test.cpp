// What the sound manager plays, heard through OpenAL Soft's wave output: the
// whole mix is written to a file, read back once the sound system is closed,
// and measured in short windows.
#include "audiotest.h"

#include <sndfile.h>

#include <cmath>

using audiotest::AudioTest;
using audiotest::Capture;

namespace
{
    const Ogre::String EXPLOSION = "explosion.wav";
    const Ogre::String ENGINE    = "engine_loop2.wav";

    const double AUDIBLE = 1e-3;   // RMS of a 10 ms window that counts as sound (-60 dBFS)
}

class HeardTest : public AudioTest
{
protected:
    // Closes the device, which finishes the wave file, and reads it.
    Capture finish()
    {
        delete sound;
        sound = nullptr;
        return audiotest::readCapture();
    }
};

TEST_F(HeardTest, AnExplosionSoundsForAboutItsLengthThenStops)
{
    sound->Initialize();
    const int explosion = sound->CreateSound(EXPLOSION);
    const double length = sound->GetSoundLength(explosion);
    int channel = -1;
    sound->PlaySound(explosion, nullptr, &channel);
    ASSERT_NE(channel, -1);
    runFrames(length + 0.6);
    bool isPlaying = true;
    sound->GetSoundChannel(channel)->isPlaying(&isPlaying);
    EXPECT_FALSE(isPlaying);

    const Capture mix = finish();
    ASSERT_GT(mix.rate, 0);
    const double start = mix.onset(AUDIBLE);
    ASSERT_GE(start, 0) << "nothing was heard";
    EXPECT_GT(mix.rms(start, start + 0.2), 0.05);                    // a loud bang first
    const double heard = mix.lastSound(AUDIBLE) - start;
    EXPECT_GT(heard, 0.8 * length);
    EXPECT_LT(heard, length + 0.1);
    EXPECT_LT(mix.rms(start + length + 0.1, start + length + 0.4), 1e-4);   // and then silence
}

TEST_F(HeardTest, AStoppedChannelFallsSilent)
{
    sound->Initialize();
    const int engine = sound->CreateLoopedSound(ENGINE);
    int channel = -1;
    sound->PlaySound(engine, nullptr, &channel);
    runFrames(0.5);
    sound->StopSound(&channel);
    runFrames(0.6);

    const Capture mix = finish();
    const double start = mix.onset(AUDIBLE);
    ASSERT_GE(start, 0);
    EXPECT_GT(mix.rms(start + 0.1, start + 0.4), 0.05);
    const double end = mix.lastSound(AUDIBLE);
    EXPECT_LT(end - start, 0.65);
    EXPECT_LT(mix.rms(start + 0.7, start + 1.0), 1e-4);
}

TEST_F(HeardTest, LoopedSoundsKeepSoundingPastTheirLength)
{
    // A looped sample (the engine, 2 s) and a looped stream decoded while it
    // plays: a 0.3 s FLAC file that has to wrap many times.
    const std::string dir = audiotest::makeTempDir();
    audiotest::writeTone(dir + "/hum.flac", 0.3, 220, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    addToGroup(dir, "General");

    struct Case { const char* name; bool stream; double length; };
    for (const Case& c : { Case{ "engine_loop2.wav", false, 2.0 }, Case{ "hum.flac", true, 0.3 } })
    {
        SCOPED_TRACE(c.name);
        if (!sound)
            sound = new SoundManager();
        sound->Initialize();
        const int index = c.stream ? sound->CreateLoopedStream(c.name) : sound->CreateLoopedSound(c.name);
        ASSERT_NE(index, 0);
        EXPECT_NEAR(sound->GetSoundLength(index), c.length, 0.01);
        int channel = -1;
        sound->PlaySound(index, nullptr, &channel);
        const double playFor = std::max(2.0, c.length + 0.9);
        runFrames(playFor);
        bool isPlaying = false;
        sound->GetSoundChannel(channel)->isPlaying(&isPlaying);
        EXPECT_TRUE(isPlaying);

        const Capture mix = finish();
        const double start = mix.onset(AUDIBLE);
        ASSERT_GE(start, 0);
        const double early = mix.rms(start + 0.05, start + 0.25);
        EXPECT_GT(early, 0.03);
        // Every 50 ms window from past the length until just before the end is
        // as loud as the start: no gap at the seam, no end.
        for (double t = start + c.length; t + 0.05 < start + playFor - 0.2; t += 0.05)
            EXPECT_GT(mix.rms(t, t + 0.05), 0.5 * early) << "at " << t - start << " s";
    }
}

TEST_F(HeardTest, HalfVolumeIsHalfAsLoud)
{
    sound->Initialize();
    const int engine = sound->CreateLoopedSound(ENGINE);
    int channel = -1;
    sound->PlaySound(engine, nullptr, &channel);
    // Below full volume: the game raises its whole mix, so a loud sample at
    // volume 1 would meet the output limiter.
    sound->GetSoundChannel(channel)->setVolume(0.1f);
    runFrames(0.6);
    sound->GetSoundChannel(channel)->setVolume(0.05f);
    runFrames(0.6);

    const Capture mix = finish();
    const double start = mix.onset(AUDIBLE);
    ASSERT_GE(start, 0);
    const double full = mix.rms(start + 0.1, start + 0.5);
    const double half = mix.rms(start + 0.75, start + 1.15);
    EXPECT_GT(full, 0.05);
    EXPECT_NEAR(half / full, 0.5, 0.12);
}

TEST_F(HeardTest, APositionedSoundIsHeardOnTheSideOfItsNode)
{
    // The listener faces +Z with +Y up, so its right hand points to -X.
    sound->Initialize();
    const int engine = sound->CreateLoopedSound(ENGINE);
    Ogre::SceneNode* listener = scene->getRootSceneNode()->createChildSceneNode();
    Ogre::SceneNode* car = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(-3, 0, 0));
    sound->FrameStarted(listener, 16);
    int channel = -1;
    sound->PlaySound(engine, car, &channel);
    runFrames(0.6, listener);
    car->setPosition(3, 0, 0);                    // followed by the next frames
    runFrames(0.6, listener);

    const Capture mix = finish();
    ASSERT_EQ(mix.channels.size(), 2u);
    const double start = mix.onset(AUDIBLE);
    ASSERT_GE(start, 0);
    const double leftFirst  = mix.rms(start + 0.1, start + 0.5, 0), rightFirst  = mix.rms(start + 0.1, start + 0.5, 1);
    const double leftSecond = mix.rms(start + 0.75, start + 1.15, 0), rightSecond = mix.rms(start + 0.75, start + 1.15, 1);
    EXPECT_GT(rightFirst, 1.5 * leftFirst);
    EXPECT_GT(leftSecond, 1.5 * rightSecond);
}

// The player's volumes: a group at 50 % is 6 dB under 100 %, another
// group's volume leaves it alone, and the master volume scales everything;
// each heard from the moment it is set, on a sound already playing.
TEST_F(HeardTest, VolumesScaleTheirGroupAtOnce)
{
    const std::string dir = audiotest::makeTempDir();
    audiotest::writeTone(dir + "/steady.wav", 1.0, 330, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    addToGroup(dir, "General");
    sound->Initialize();
    const int tone = sound->CreateLoopedSound("steady.wav");
    int channel = -1;
    sound->PlaySound(tone, nullptr, &channel, SOUND_GROUP_ENGINES);
    ASSERT_NE(channel, -1);
    sound->SetChannelVolume(channel, 0.1f);   // well clear of clipping at the mix's gain

    const double STEP = 1.0;   // seconds each setting is heard
    runFrames(STEP);
    sound->SetGroupVolume(SOUND_GROUP_ENGINES, 0.5f);
    runFrames(STEP);
    sound->SetGroupVolume(SOUND_GROUP_EFFECTS, 0.0f);
    runFrames(STEP);
    sound->SetMasterVolume(0.5f);
    runFrames(STEP);

    const Capture mix = finish();
    const double start = mix.onset(AUDIBLE);
    ASSERT_GE(start, 0) << "nothing was heard";
    // Windows kept clear of the switches (the frames' timing wanders a little).
    auto level = [&](int step) { return mix.rms(start + step * STEP + 0.2, start + (step + 1) * STEP - 0.2); };
    auto db = [](double a, double b) { return 20.0 * std::log10(a / b); };
    const double full = level(0);
    ASSERT_GT(full, 0.01);
    EXPECT_LT(full, 0.3);
    EXPECT_NEAR(db(level(1), full), -6.02, 0.3);    // engines at 50 %
    EXPECT_NEAR(db(level(2), level(1)), 0.0, 0.3);  // effects at 0 %: not the engines' group
    EXPECT_NEAR(db(level(3), full), -12.04, 0.4);   // and the master at 50 % as well
}
