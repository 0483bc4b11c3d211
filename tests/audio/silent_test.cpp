// Without an audio device the game still starts and every sound call keeps
// working. OpenAL reads its driver choice once per process, so the check runs
// in a child process of this test program with no usable driver.
#include "audiotest.h"

#include <sndfile.h>

#include <cstdlib>
#include <unistd.h>

using audiotest::AudioTest;

TEST(SilentOutput, RunsWithoutAnAudioDevice)
{
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(n, 0);
    const std::string command = "ALSOFT_DRIVERS=no-such-driver '" + std::string(self) +
                                "' --gtest_also_run_disabled_tests"
                                " --gtest_filter=AudioTest.DISABLED_EveryCallWorksWithoutADevice > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "run the child alone to see why: ALSOFT_DRIVERS=no-such-driver "
                                                << self << " --gtest_also_run_disabled_tests"
                                                   " --gtest_filter=AudioTest.DISABLED_EveryCallWorksWithoutADevice";
}

// Only meaningful in the child started above.
TEST_F(AudioTest, DISABLED_EveryCallWorksWithoutADevice)
{
    ASSERT_NO_THROW(sound->Initialize());
    EXPECT_EQ(countLog("[SoundSystem] No audio device"), 1);
    sound->Initialize();
    EXPECT_EQ(countLog("[SoundSystem]"), 1);      // one line, however often a race starts

    const std::string dir = audiotest::makeTempDir();
    audiotest::writeTone(dir + "/blip.wav", 0.15, 660, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    addToGroup(dir, "General");

    const int blip = sound->CreateSound("blip.wav");
    const int engine = sound->CreateLoopedSound("engine_loop2.wav");
    const int ambience = sound->CreateLoopedStream("34526__Tolvar__Nuerburgring_Pit_Lane.flac");
    ASSERT_EQ(blip, 1);
    ASSERT_EQ(engine, 2);
    ASSERT_EQ(ambience, 3);
    EXPECT_NEAR(sound->GetSoundLength(ambience), 12.0f, 0.01f);

    Ogre::SceneNode* car = scene->getRootSceneNode()->createChildSceneNode();
    int blipChannel = -1, engineChannel = -1, ambienceChannel = -1;
    sound->PlaySound(blip, car, &blipChannel);
    sound->PlaySound(engine, car, &engineChannel);
    sound->PlaySound(ambience, nullptr, &ambienceChannel);
    ASSERT_NE(blipChannel, -1);
    ASSERT_NE(engineChannel, -1);
    ASSERT_NE(ambienceChannel, -1);
    sound->GetSoundChannel(engineChannel)->setVolume(0.2f);
    sound->Set3DMinMaxDistance(engineChannel, 2, 500);

    // The silent channels keep time: the short sound ends, the loops go on.
    runFrames(0.4);
    bool playing = true;
    sound->GetSoundChannel(blipChannel)->isPlaying(&playing);
    EXPECT_FALSE(playing);
    sound->GetSoundChannel(engineChannel)->isPlaying(&playing);
    EXPECT_TRUE(playing);
    sound->GetSoundChannel(ambienceChannel)->isPlaying(&playing);
    EXPECT_TRUE(playing);

    sound->StopSound(&engineChannel);
    EXPECT_EQ(engineChannel, -1);
    sound->StopAllSounds();
    sound->GetSoundChannel(ambienceChannel)->isPlaying(&playing);
    EXPECT_FALSE(playing);
}
