// Parse-and-build time of the game's scene files, meshes already loaded:
// one car file through the car loader (goal: under 5 ms) and the stage file
// through the track loader with its static triangle-mesh bodies. Runs on a
// root without render system from the game directory's media.
//   build/bench/bench_sceneload          (prints mean, median and stddev of 9 runs)
#include "scene/carloader.h"
#include "scene/dotsceneloader.h"

#include "physics/physics.h"
#include "race/car.h"

#include "core/headlessengine.h"

#include <Ogre.h>
#include <benchmark/benchmark.h>

#include <iostream>

namespace
{

std::string lowerCase(std::string text)
{
    Ogre::StringUtil::toLowerCase(text);
    return text;
}

// The engine of the program: made and released by main around the runs.
struct Engine
{
    Engine()
    {
        // Material scripts need a render system for their textures, so the
        // groups are not initialised; entities get the default material.
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        for (std::string group : {"Car", "Track1"})
        {
            groups.createResourceGroup(group);
            groups.addResourceLocation(std::string(RAVELIN_GAME_DIR) + "/media/" + lowerCase(group),
                                       "FileSystem", group);
        }
        root = headless.getRoot();
    }

    HeadlessEngine headless;   // its log kept in memory
    Ogre::Root*    root;   // the engine's
};

Engine* theEngine = nullptr;   // main's

Engine& engine()
{
    return *theEngine;
}

void BM_CarFile(benchmark::State& state)
{
    Ogre::SceneManager* sceneMgr = engine().root->createSceneManager();
    Physics* physics = Physics::getSingletonPtr();
    physics->initWorld(sceneMgr);
    {
        Car car("userCar1");
        Ogre::CarLoader loader;
        for (auto _ : state)
        {
            Ogre::SceneNode* superNode = sceneMgr->getRootSceneNode()->createChildSceneNode();
            loader.parseDotScene(&car, 0, "BrinCar_v2.scene", "Car", sceneMgr, superNode, "");
            benchmark::DoNotOptimize(car.getChassisNode());
            state.PauseTiming();
            sceneMgr->clearScene();
            state.ResumeTiming();
        }
    }
    delete physics;
    engine().root->destroySceneManager(sceneMgr);
}
BENCHMARK(BM_CarFile)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_StageFile(benchmark::State& state)
{
    Ogre::SceneManager* sceneMgr = engine().root->createSceneManager();
    Ogre::DotSceneLoader loader;
    Physics* physics = nullptr;
    for (auto _ : state)
    {
        state.PauseTiming();
        physics = Physics::getSingletonPtr();
        physics->initWorld(sceneMgr);
        state.ResumeTiming();

        loader.parseDotScene(true, "Track2.scene", "Track1", sceneMgr, nullptr, "");

        state.PauseTiming();
        benchmark::DoNotOptimize(physics->getBodyCount());
        delete physics;
        sceneMgr->clearScene();
        state.ResumeTiming();
    }
    engine().root->destroySceneManager(sceneMgr);
}
BENCHMARK(BM_StageFile)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    std::cout << std::unitbuf;   // each figure shows as it is measured, piped or not
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        // Released before main returns, while the engine's plugins and
        // statics are all still there.
        Engine program;
        theEngine = &program;
        benchmark::RunSpecifiedBenchmarks();
        theEngine = nullptr;
    }
    return 0;
}
