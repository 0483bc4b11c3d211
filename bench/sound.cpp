// Costs of the sound manager's per-frame and per-shot calls.
//
//   bench_sound --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Runs from the game directory (build/game) so "media/general" holds the
// generated sounds. OpenAL Soft's "null" output is used, so every OpenAL call
// is made for real without a sound card.
#include <benchmark/benchmark.h>

#include <Ogre.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/soundmanager.h"
#include "core/headlessengine.h"
#include "scratchdir.h"

namespace
{
    // One engine with a sound manager, as a race has it.
    struct SoundWorld
    {
        HeadlessEngine      engine;   // its log kept in memory
        Ogre::SceneManager* scene;    // owned by the engine's root
        SoundManager*       sound;    // owned

        explicit SoundWorld(const std::string& extraFolder = "")
        {
            scene = engine.getRoot()->createSceneManager();
            Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
            groups.addResourceLocation("media/general", "FileSystem", "General");
            if (!extraFolder.empty())
                groups.addResourceLocation(extraFolder, "FileSystem", "General");
            sound = new SoundManager();
            sound->Initialize();
        }
        ~SoundWorld()
        {
            delete sound;
        }
    };

    void writeTone(const std::string& path)
    {
        SF_INFO info = {};
        info.samplerate = 44100;
        info.channels   = 1;
        info.format     = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        std::vector<short> pcm(441);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<short>(8000 * std::sin(0.06 * i));
        sf_writef_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size()));
        sf_close(file);
    }
}

// FrameStarted with every one of the 200 channels following a moving node.
static void BM_FrameStarted200Followed(benchmark::State& state)
{
    SoundWorld world;
    const int engine = world.sound->CreateLoopedSound("engine_loop2.wav");
    Ogre::SceneNode* track = world.scene->getRootSceneNode()->createChildSceneNode();
    for (int i = 0; i < MAX_SOUND_CHANNELS; ++i)
    {
        Ogre::SceneNode* car = track->createChildSceneNode(Ogre::Vector3(i * 3.0f, 0, (i % 7) * 5.0f));
        int channel = -1;
        world.sound->PlaySound(engine, car, &channel);
        if (channel == -1)
        {
            state.SkipWithError("a channel could not be played");
            return;
        }
    }
    Ogre::SceneNode* listener = track->createChildSceneNode();
    for (auto _ : state)
    {
        world.sound->FrameStarted(listener, 16.0f);
        // The scene moves between frames, as a race does; updating the node
        // transforms happens inside FrameStarted when it asks for positions.
        track->translate(0.01f, 0, 0);
    }
}
BENCHMARK(BM_FrameStarted200Followed)->Unit(benchmark::kMicrosecond);

// CreateSound of a name already loaded, found at the far end of 120 records.
static void BM_CreateSoundLoaded120Records(benchmark::State& state)
{
    const ScratchDir scratch("ravelin-bench-");
    const std::string& folder = scratch.path();
    for (int i = 1; i <= 101; ++i)
        writeTone(folder + "/tone" + std::to_string(i) + ".wav");
    {
        SoundWorld world(folder);
        for (int i = 1; i <= 101; ++i)
            world.sound->CreateSound("tone" + std::to_string(i) + ".wav");   // the 100th grows the records to 120
        const Ogre::String last = "tone101.wav";
        for (auto _ : state)
            benchmark::DoNotOptimize(world.sound->CreateSound(last));
    }
}
BENCHMARK(BM_CreateSoundLoaded120Records)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    setenv("ALSOFT_DRIVERS", "null", 0);   // real OpenAL calls, no sound card needed
    std::cout << std::unitbuf;             // each figure shows as it is measured, piped or not
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (chdir(RAVELIN_GAME_DIR) != 0)
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
