/*
 * Follows one player run per race. begin resets the run and, in a race without opponents, loads
 * the stored best ghost for the circuit and car and shows it. go starts recording the player's
 * pose at GO, and frame samples that pose. finish offers the times to the player's records once
 * per run and saves the recording as the ghost when a new ghost record is set. end drops the ghost
 * and the recorder.
 */
#include "racescreen/playerrun.h"

#include "core/log.h"
#include "race/car.h"
#include "race/raceledger.h"
#include "race/racerecords.h"
#include "race/raceworld.h"
#include "racescreen/combatsummary.h"

#include <Ogre.h>

#include <filesystem>

namespace
{
    const char* const RUN_SPEAKER = "PlayerRun";

    // A car without a chassis node yields a default-constructed pose.
    GhostRun::Pose poseOf(const Car& car)
    {
        GhostRun::Pose pose;
        if (const Ogre::SceneNode* chassis = car.getChassisNode())
        {
            pose.position = chassis->_getDerivedPosition();
            pose.orientation = chassis->_getDerivedOrientation();
        }
        return pose;
    }

    // Ghost files sit in the folder that holds the player's records file.
    std::string besideRecords(const std::string& file)
    {
        return (std::filesystem::path(RaceRecords::player().path()).parent_path() / file).string();
    }
}

void PlayerRun::begin(RaceWorld& race, const std::string& carName, const std::string& sceneFile)
{
    end();
    active = true;
    offered = false;
    circuit = race.getSetup().circuit;
    car = carName;
    laps = race.getSetup().laps;
    // With opponents the run still records, but no ghost is shown.
    if (race.getSetup().opponents != 0)
        return;
    const RaceRecords::Ghost* best = RaceRecords::player().ghost(circuit, car);
    if (!best)
    {
        Log::line(RUN_SPEAKER, "time trial on " + circuit + " with " + car + ": no ghost yet");
        return;
    }
    GhostRun run;
    // A ghost file that fails to load leaves the race without a ghost.
    if (run.load(besideRecords(best->file), circuit, car))
        ghost.create(race.getSceneManager(), sceneFile, std::move(run));
}

void PlayerRun::go(const Car& player)
{
    if (active)
        recorder.start(poseOf(player));
}

void PlayerRun::frame(const RaceWorld& race, const Car& player)
{
    if (!active)
        return;
    // Samples continue past the finish line until finish() marks the run as offered.
    if (!player.isFinished() || !offered)
        recorder.sample(race.getElapsedMs(), poseOf(player));
    ghost.update(static_cast<double>(race.getElapsedMs()) / 1000.0);
}

std::string PlayerRun::finish(const Car& player)
{
    if (!active || offered || !player.isFinished())
        return std::string();
    offered = true;
    const RaceLedger& ledger = player.getLedger();
    const float raceTime = ledger.getFinishTime();
    // Without a recorded best lap (zero or below), the race time stands in as the best lap.
    const float bestLap = ledger.getBestLap() > 0.0f ? ledger.getBestLap() : raceTime;
    const RaceRecords::NewRecords set = RaceRecords::player().offer(circuit, car, laps, raceTime, bestLap);

    if (set.ghost && recorder.isRecording())
    {
        const RaceRecords::Ghost* kept = RaceRecords::player().ghost(circuit, car);
        // Reuses the kept ghost's file name, else the default name for this circuit and car.
        const std::string path = besideRecords(kept ? kept->file : RaceRecords::ghostFile(circuit, car));
        const std::string problem = recorder.take(circuit, car, laps, raceTime).save(path);
        Log::line(RUN_SPEAKER, problem.empty() ? "the run is the ghost of " + car + " on " + circuit + ": written to " + path
                                               : "the ghost is not kept: " + problem);
    }
    else
        recorder.take(circuit, car, laps, raceTime);

    // No race or lap record yields an empty string, which the caller shows nothing for.
    if (!set.race && !set.lap)
        return std::string();
    std::string text = "New record: ";
    if (set.race)
        text += "race time " + CombatSummary::clockText(raceTime);
    if (set.race && set.lap)
        text += " and ";
    if (set.lap)
        text += "best lap " + CombatSummary::clockText(bestLap);
    Log::line(RUN_SPEAKER, text + " (" + circuit + ", " + car + ", " + std::to_string(laps) +
                               (laps == 1 ? " lap)" : " laps)"));
    return text;
}

void PlayerRun::end()
{
    ghost.forget();
    // A fresh recorder drops any recording in progress.
    recorder = GhostRecorder();
    active = false;
}
