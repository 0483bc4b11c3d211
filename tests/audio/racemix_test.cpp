// The race's sound, heard through OpenAL Soft's wave output: the engine's
// pitch follows the car's speed, the engine stands out from the pit-lane
// ambience, and a race's mix sits at a sensible level without clipping.
// The cars move the way a race moves them: the player's car (the listener,
// its engine at its chassis, the ambience at the chase camera behind it)
// pulls away and lifts for a bend, the computer's car runs ahead of it.
#include "audiotest.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "audio/soundchannel.h"
#include "racescreen/enginesound.h"

using audiotest::AudioTest;
using audiotest::Capture;

namespace
{
    const Ogre::String ENGINE    = "engine_loop2.wav";
    const Ogre::String AMBIENCE  = "34526__Tolvar__Nuerburgring_Pit_Lane.flac";
    const Ogre::String EXPLOSION = "explosion.wav";
    const float        AMBIENCE_VOLUME = 0.5f;   // as the race plays it

    double dbfs(double linear) { return 20.0 * std::log10(std::max(linear, 1e-9)); }

    // Power of one frequency over a stretch of the first channel (Goertzel).
    double power(const Capture& mix, double from, double to, double frequency)
    {
        const std::vector<float>& s = mix.channels[0];
        const size_t a = static_cast<size_t>(from * mix.rate);
        const size_t b = std::min(s.size(), static_cast<size_t>(to * mix.rate));
        const double k = 2.0 * std::cos(2.0 * M_PI * frequency / mix.rate);
        double s1 = 0, s2 = 0;
        for (size_t i = a; i < b; ++i)
        {
            const double s0 = s[i] + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - k * s1 * s2;
    }

    // The strongest tone between 25 and 250 Hz: the engine's firing note.
    double fundamental(const Capture& mix, double from, double to)
    {
        double best = 0, bestPower = -1;
        for (double f = 25.0; f <= 250.0; f += 0.5)
        {
            const double p = power(mix, from, to, f);
            if (p > bestPower)
            {
                bestPower = p;
                best = f;
            }
        }
        return best;
    }

    double peak(const Capture& mix, double from, double to)
    {
        double p = 0;
        for (const std::vector<float>& channel : mix.channels)
            for (size_t i = static_cast<size_t>(from * mix.rate);
                 i < std::min(channel.size(), static_cast<size_t>(to * mix.rate)); ++i)
                p = std::max(p, static_cast<double>(std::fabs(channel[i])));
        return p;
    }
}

class RaceMixTest : public AudioTest
{
protected:
    using Clock = std::chrono::steady_clock;

    // Runs race frames of 16 ms in real time until `until` seconds after
    // the device opened; `frame` moves the cars and sets the channels.
    template <class F>
    void play(double until, F frame)
    {
        for (;;)
        {
            const double t = std::chrono::duration<double>(Clock::now() - opened).count();
            if (t >= until)
                return;
            frame(t);
            sound->FrameStarted(chassis, 16.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }

    Capture finish()
    {
        delete sound;
        sound = nullptr;
        return audiotest::readCapture();
    }

    Clock::time_point opened;
    Ogre::SceneNode*  chassis = nullptr;   // the player's car and the listener
    Ogre::SceneNode*  camera  = nullptr;   // the chase camera, behind and above it
    Ogre::SceneNode*  rival   = nullptr;   // the computer's car
};

TEST_F(RaceMixTest, EnginePitchFollowsSpeedAndTheRaceIsLevelled)
{
    sound->Initialize();
    opened = Clock::now();
    chassis = scene->getRootSceneNode()->createChildSceneNode();
    camera = chassis->createChildSceneNode(Ogre::Vector3(0.0f, 0.6f, -1.4f));
    rival = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(-2.0f, 0.0f, 12.0f));
    const int engine = sound->CreateLoopedSound(ENGINE);
    const int ambience = sound->CreateLoopedSound(AMBIENCE);
    const int explosion = sound->CreateSound(EXPLOSION);
    ASSERT_NE(0, engine);
    ASSERT_NE(0, ambience);
    ASSERT_NE(0, explosion);
    const float top = EngineSound::TOP_SPEED;

    // 0-2 s: the engine alone, standing; 2-4 s: alone, at top speed.
    int engineChannel = -1;
    sound->PlaySound(engine, chassis, &engineChannel);
    play(2.0, [&](double) { EngineSound::apply(sound, engineChannel, 0.0f); });
    play(4.0, [&](double) { EngineSound::apply(sound, engineChannel, top); });
    sound->StopSound(&engineChannel);

    // 4-6.5 s: the ambience alone, where the race plays it.
    int ambienceChannel = -1;
    sound->PlaySound(ambience, camera, &ambienceChannel);
    sound->GetSoundChannel(ambienceChannel)->setVolume(AMBIENCE_VOLUME);
    play(6.5, [](double) {});

    // 6.5-18 s: the race. Full throttle from standing, a lift for a bend, on
    // again; the computer's car a few lengths ahead; one shot bursting on
    // the wall beside the player's car.
    sound->PlaySound(engine, chassis, &engineChannel);
    int rivalChannel = -1;
    sound->PlaySound(engine, rival, &rivalChannel);
    const double start = 6.5;
    bool shot = false;
    int explosionChannel = -1;
    Ogre::SceneNode* wall = scene->getRootSceneNode()->createChildSceneNode();
    auto speedAt = [&](double s) {
        if (s < 7.0)  return top * static_cast<float>(1.0 - std::exp(-s / 2.5)) / 0.94f;
        if (s < 8.5)  return top * 0.6f;
        return top * std::min(1.0f, 0.6f + 0.2f * static_cast<float>(s - 8.5));
    };
    double x = 0.0;
    play(18.0, [&](double t) {
        const double s = t - start;
        const float v = std::min(top, speedAt(s));
        x -= v * 0.016;
        chassis->setPosition(static_cast<float>(x), 0.0f, 0.0f);
        chassis->setOrientation(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_Y));
        rival->setPosition(static_cast<float>(x) - 12.0f, 0.0f, 2.0f);
        EngineSound::apply(sound, engineChannel, v);
        EngineSound::apply(sound, rivalChannel, v);
        if (!shot && s >= 9.0)
        {
            shot = true;
            wall->setPosition(static_cast<float>(x) - 8.0f, 0.5f, 9.6f);
            sound->PlaySound(explosion, wall, &explosionChannel);
        }
    });

    const Capture mix = finish();
    ASSERT_GT(mix.rate, 0);
    // Windows kept clear of the switches between the parts.
    const double standing = fundamental(mix, 0.5, 1.9);
    const double flatOut = fundamental(mix, 2.5, 3.9);
    const double engineLevel = mix.rms(2.5, 3.9);
    const double ambienceLevel = mix.rms(4.5, 6.4);
    const double racePeak = peak(mix, start, 18.0);
    const double raceRms = mix.rms(start + 0.2, 17.9);
    std::printf("[ race mix ] engine note %.1f Hz standing, %.1f Hz at top speed (x%.2f); engine at top speed "
                "%.1f dBFS RMS, ambience %.1f dBFS RMS; race peak %.1f dBFS, RMS %.1f dBFS\n",
                standing, flatOut, flatOut / standing, dbfs(engineLevel), dbfs(ambienceLevel), dbfs(racePeak),
                dbfs(raceRms));

    const double expected = EngineSound::PITCH_AT_TOP / EngineSound::PITCH_AT_REST;
    EXPECT_NEAR(flatOut / standing, expected, 0.1 * expected);
    EXPECT_GT(dbfs(engineLevel), dbfs(ambienceLevel) + 3.0);   // the engine is heard over the pit lane
    EXPECT_LE(dbfs(racePeak), -1.0);
    EXPECT_NEAR(dbfs(raceRms), -20.0, 3.0);
}
