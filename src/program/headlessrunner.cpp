/*
 * Runs races and replay checks without a window. run and replay each wrap their work in
 * onHeadlessEngine, which makes a headless engine and a scene manager, calls race or checkReplay,
 * and turns a refused race or an Ogre exception into EXIT_FAILED with one line on err. race builds
 * a RaceWorld from the options, runs the countdown, steps fixed frames until there is a winner or
 * the time limit is reached, records a RaceReport, optionally writes it, and prints a summary.
 * checkReplay rebuilds the recorded race from the replay header, lets ReplayDriver::verify compare
 * it, and prints either that the replay verified or where it first differed.
 */
#include "program/headlessrunner.h"

#include "core/headlessengine.h"
#include "core/names.h"
#include "program/racereport.h"
#include "race/aicarbehavior.h"
#include "race/car.h"
#include "race/circuitcatalog.h"
#include "race/trackdata.h"
#include "race/icarbehavior.h"
#include "race/racestandings.h"
#include "race/raceworld.h"
#include "race/tuningscope.h"
#include "replay/replaydriver.h"
#include "replay/replayfile.h"

#include <Ogre.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>

namespace
{
    // Counts the set bits of the checkpoint mask below the gate count. For example, mask 0b1011 on
    // a four-gate track gives 3.
    int gatesPassed(const Car* car)
    {
        int count = 0;
        for (int bit = 0; bit < car->getTrack()->getGateCount(); ++bit)
            if (car->getCheckpointMask() & (1 << bit))
                ++count;
        return count;
    }

    // `body` on a headless engine with the game's resource groups and the
    // race's scene manager. A race its files cannot make, or an engine
    // failure, ends the run with one line on `err` naming what failed.
    template <class Body>
    int onHeadlessEngine(const std::string& logFile, const char* refused, const char* failed, std::ostream& err,
                         Body body)
    {
        try
        {
            HeadlessEngine engine(logFile, ".");
            engine.loadGamePlugin("Plugin_ParticleFX");
            engine.addGameGroups();
            Ogre::SceneManager* scene =
                engine.getRoot()->createSceneManager("DefaultSceneManager", Names::SCENE_MANAGER);
            // The body's result becomes the exit status, returned once its scene manager is
            // destroyed.
            const int status = body(scene);
            engine.getRoot()->destroySceneManager(scene);
            return status;
        }
        catch (const RaceWorld::Unraceable& e)
        {
            // Prints, for example, "ravelin: cannot race: " followed by the world's reason.
            err << "ravelin: " << refused << ": " << e.what() << '\n';
            return HeadlessRunner::EXIT_FAILED;
        }
        catch (const Ogre::Exception& e)
        {
            err << "ravelin: " << failed << ": " << e.getDescription() << '\n';
            return HeadlessRunner::EXIT_FAILED;
        }
    }

    // The report to `file`; false, said on `err`, when it cannot be written.
    bool writeReport(const RaceReport& report, const std::string& file, std::ostream& err)
    {
        // trunc replaces any earlier report at the same path.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << report.toJson();
        out.close();
        // The stream is false after close if the file could not be opened, the write failed, or
        // the close failed, so this one test covers all three.
        if (out)
            return true;
        err << "ravelin: cannot write the report to " << file << '\n';
        return false;
    }

    // "userCar1 (car1)" or "aiCar2 (computer)"
    std::string carTitle(const Car* car, const Car* userCar, const std::string& carName)
    {
        // Only the player's car shows the car name given on the command line.
        return car->getName() + " (" + (car == userCar ? carName : std::string("computer")) + ")";
    }

    // "4919 frames in 0.42 s, 186x real time; seed 7, final hash 83f4c3996c87916e"
    std::string figures(const RaceWorld& world, double wall, std::uint64_t seed, std::uint64_t hash)
    {
        // For example, 78.2 s simulated in 0.42 s of wall time prints 186x. A wall time of 0
        // prints 0 instead of dividing by zero.
        const double simulated = world.getElapsedMs() / 1000.0;
        char text[192];
        std::snprintf(text, sizeof(text), "%lu frames in %.2f s, %.0fx real time; seed %llu, final hash %016llx",
                      world.getFrameCount(), wall, wall > 0 ? simulated / wall : 0.0,
                      static_cast<unsigned long long>(seed), static_cast<unsigned long long>(hash));
        return text;
    }
}

int HeadlessRunner::run(const HeadlessOptions& options, const std::string& logFile,
                        std::ostream& out, std::ostream& err)
{
    // Forwards to race with no hash list.
    return onHeadlessEngine(logFile, "cannot race", "the headless race failed", err,
                            [&](Ogre::SceneManager* scene) { return race(scene, options, out, err); });
}

int HeadlessRunner::replay(const ReplayFile& replay, bool quiet, const std::string& logFile,
                           std::ostream& out, std::ostream& err, const std::string& reportFile)
{
    return onHeadlessEngine(logFile, "cannot replay", "the replay failed", err, [&](Ogre::SceneManager* scene) {
        return checkReplay(scene, replay, quiet, out, err, reportFile);
    });
}

int HeadlessRunner::checkReplay(Ogre::SceneManager* sceneManager, const ReplayFile& replay, bool quiet,
                                std::ostream& out, std::ostream& err, const std::string& reportFile)
{
    using Clock = std::chrono::steady_clock;
    // Timing starts before the world is built, so the wall time includes setup, verification and
    // teardown.
    const Clock::time_point start = Clock::now();
    ReplayDriver::Check check;
    double simulated = 0;
    {
        const TuningScope playersTuning;   // the replay's values last as long as its race
        RaceWorld world(sceneManager, replay.header.seed);
        ReplayDriver::setup(world, replay.header);
        // With no report requested, verify runs alone. With one, the countdown is run first so the
        // first sample is at GO.
        if (reportFile.empty())
            check = ReplayDriver::verify(world, replay);
        else
        {
            world.runCountdown();   // the report starts at GO, as the recording does
            RaceReport report(world);
            // verify calls this after frames it replays, so the report samples the replayed race.
            check = ReplayDriver::verify(world, replay, [&report] { report.afterFrame(); });
            // The leader counts as the winner only if it has finished, the same rule race uses.
            const Car* leader = report.getOrder().front();
            report.setRun(replay.header.car, std::chrono::duration<double>(Clock::now() - start).count(),
                          leader->isFinished() ? leader : nullptr);
            // A report that cannot be written ends the check with EXIT_FAILED before any summary
            // is printed.
            if (!writeReport(report, reportFile, err))
                return EXIT_FAILED;
        }
        // Read here because the world is destroyed at the end of this block.
        simulated = world.getElapsedMs() / 1000.0;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();

    if (!quiet)
    {
        char line[320];
        // There are three outcomes: verified; whole, where the full state hash differed; or a
        // single check byte differed, printed as two hex digits.
        if (check.verified)
            std::snprintf(line, sizeof(line),
                          "replay verified: %u frames, %.2f s of race (%s, stage %u, seed %llu) in %.2f s, "
                          "final hash %016llx",
                          check.frame, simulated, replay.header.car.c_str(), replay.header.stage,
                          static_cast<unsigned long long>(replay.header.seed), wall,
                          static_cast<unsigned long long>(check.replayed));
        else if (check.whole)
            std::snprintf(line, sizeof(line),
                          "replay differs at frame %u of %u: state hash %016llx where %016llx was recorded",
                          check.frame, replay.frameCount, static_cast<unsigned long long>(check.replayed),
                          static_cast<unsigned long long>(check.recorded));
        else
            std::snprintf(line, sizeof(line),
                          "replay differs at frame %u of %u: check byte %02llx where %02llx was recorded",
                          check.frame, replay.frameCount, static_cast<unsigned long long>(check.replayed),
                          static_cast<unsigned long long>(check.recorded));
        out << line << '\n';
    }
    // A replay is pass or fail. Verified uses the same status as a finished race.
    return check.verified ? EXIT_FINISHED : EXIT_REPLAY_DIFFERS;
}

// When hashes is not null, it is filled with each report sample's hash followed by the final state
// hash.
int HeadlessRunner::race(Ogre::SceneManager* sceneManager, const HeadlessOptions& options,
                         std::ostream& out, std::ostream& err, std::vector<std::uint64_t>* hashes)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();

    // A circuit the game does not have, or cannot race, is refused before
    // anything is built.
    const std::string whyNot = CircuitCatalog::game().whyNot(options.setup.circuit);
    // An unknown or unraceable circuit gets EXIT_BAD_STAGE before any world exists.
    if (!whyNot.empty())
    {
        err << "ravelin: cannot race: " << whyNot << '\n';
        return EXIT_BAD_STAGE;
    }

    RaceWorld world(sceneManager, options.seed);
    // Every driver attacks the nearest rival ahead (unless peaceful) and
    // drives with the small variations of the seed.
    RaceWorld::DriverRules rules;
    rules.headless = true;
    rules.peaceful = options.peaceful;
    world.setDriverRules(rules);
    // Both behaviour arguments are AICarBehavior, so the player's car is computer-driven too.
    world.setupRace(1, options.setup, RaceWorld::carSceneFile(options.car), new AICarBehavior(), new AICarBehavior());
    Car* userCar = world.getUserCar();
    Car* aiCar = world.getAiCar();
    const std::vector<Car*>& cars = world.getCars();
    // 3, 2, 1, GO in simulated time: the race and its report start at GO.
    world.startCountdown();
    world.runCountdown();

    RaceReport report(world);
    // The limit is rounded to the nearest millisecond. For example, 0.0126 s gives 12.6 + 0.5,
    // which truncates to 13 ms.
    const unsigned long long limitMs = static_cast<unsigned long long>(options.seconds * 1000.0 + 0.5);
    const Car* winner = nullptr;
    // Each step adds FRAME_MS, so the last frame can end past the limit.
    while (world.getElapsedMs() < limitMs)
    {
        world.step(RaceWorld::FRAME_MS);
        report.afterFrame();
        // Decided as the result panel decides: the player's car has finished,
        // or every computer car has. The winner is the first to finish; both
        // finishing in one frame, the player's car wins, as on the HUD.
        bool computersDone = cars.size() > 1;
        for (size_t i = 1; i < cars.size(); ++i)
            computersDone = computersDone && cars[i]->isFinished();
        if (userCar->isFinished() || computersDone)
        {
            const Car* leader = report.getOrder().front();
            // If the leader in the report's order has not finished, winner stays null and the loop
            // keeps stepping.
            winner = leader->isFinished() ? leader : nullptr;
        }
        if (winner)
            break;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double simulated = world.getElapsedMs() / 1000.0;
    report.setRun(options.car, wall, winner);
    // Taken after the loop, so it is the hash of the last simulated frame.
    const std::uint64_t hash = world.stateHash();
    if (hashes)
    {
        // Cleared so the list holds only this race: one hash per sample, then the final hash.
        hashes->clear();
        for (const RaceReport::Sample& sample : report.getSamples())
            hashes->push_back(sample.hash);
        hashes->push_back(hash);
    }

    // A failed report write returns EXIT_FAILED and skips the summary line.
    if (!options.reportFile.empty() && !writeReport(report, options.reportFile, err))
        return EXIT_FAILED;

    if (!options.quiet)
    {
        char line[512];
        const std::string wallFigures = figures(world, wall, options.seed, hash);
        // A setup that differs from the defaults gets the setup and the full order. The default
        // setup gets the two-car line with gate counts.
        if (options.setup != RaceSetup())
        {
            // A race of its own setup: the setup, then the order.
            std::string order;
            for (const Car* car : report.getOrder())
                order += (order.empty() ? "" : ", ") + car->getName();
            if (winner)
                std::snprintf(line, sizeof(line), "%s won at %.2f s (%s; order %s); %s",
                              carTitle(winner, userCar, options.car).c_str(), simulated,
                              options.setup.describe().c_str(), order.c_str(), wallFigures.c_str());
            else
                std::snprintf(line, sizeof(line), "time ran out at %.2f s: nobody finished (%s; order %s); %s",
                              simulated, options.setup.describe().c_str(), order.c_str(), wallFigures.c_str());
        }
        else if (winner)
        {
            // With the default setup only the two cars exist, so the other one is whichever car
            // did not win.
            const Car* other = winner == userCar ? aiCar : userCar;
            std::snprintf(line, sizeof(line),
                          "%s won at %.2f s (%s passed %d of %d gates); %s",
                          carTitle(winner, userCar, options.car).c_str(), simulated, other->getName().c_str(),
                          gatesPassed(other), world.getTrack()->getGateCount(), wallFigures.c_str());
        }
        else
            std::snprintf(line, sizeof(line),
                          "time ran out at %.2f s: no car passed all %d gates (userCar1 %d, aiCar1 %d); %s",
                          simulated, world.getTrack()->getGateCount(), gatesPassed(userCar), gatesPassed(aiCar),
                          wallFigures.c_str());
        out << line << '\n';
    }
    // With no winner, the time limit was reached, giving EXIT_TIME_OUT.
    return winner ? EXIT_FINISHED : EXIT_TIME_OUT;
}
