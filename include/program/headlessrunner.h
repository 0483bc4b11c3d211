// HeadlessRunner: a whole race with no window and no audio device, as fast
// as the processor allows ("ravelin --headless"). The race of the options'
// setup (Track3, one opponent and one lap unless told otherwise) as the race
// sets it up; every car is driven by the computer's driver and weapon (the
// player's car gets them too, at Normal). Every driver attacks the nearest
// rival ahead unless `peaceful`, and the seed varies the grid and the
// drivers (RaceWorld::DriverRules), so the cars drive and fight. Stepped in the race's fixed frames; ends as the race's
// result does, when the player's car has finished its laps or every
// computer car has, or at the time limit. Prints one summary line and can
// write the JSON race report (RaceReport).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "race/carroster.h"
#include "race/racesetup.h"

namespace Ogre { class SceneManager; }
class ReplayFile;

struct HeadlessOptions
{
    std::string   car = CarRoster::player(0).name;   // the player's car: a name of the roster
    RaceSetup     setup;              // circuit, opponents, laps, difficulty
    double        seconds = 600;      // race time limit
    std::uint64_t seed = 1;           // the race's random generator
    std::string   reportFile;         // JSON report written here; empty for none
    bool          quiet = false;      // no summary line
    bool          peaceful = false;   // drivers fire only back at whoever shot them
};

class HeadlessRunner
{
public:
    static constexpr int EXIT_FINISHED = 0;   // a car passed all eight gates
    static constexpr int EXIT_FAILED   = 1;   // the engine, the track files or the report file failed
    static constexpr int EXIT_TIME_OUT = 3;   // the time limit came first
    static constexpr int EXIT_BAD_REPLAY = 2; // the replay file was refused (as a bad option)
    static constexpr int EXIT_REPLAY_DIFFERS = 4;   // the replay gave another race
    static constexpr int EXIT_BAD_STAGE = 2;  // --stage names no circuit the game can race (as a bad option)

    // Starts an engine without a render system on the game directory (the
    // working directory) whose log goes to `logFile` only, runs the race,
    // and returns the exit status.
    static int run(const HeadlessOptions& options, const std::string& logFile,
                   std::ostream& out, std::ostream& err);

    // The race alone, on a scene manager "ST_GENERIC" of an engine that has
    // the game's media groups. `hashes`, when given, receives the state hash
    // at every simulated second and, last, that of the race's final frame.
    static int race(Ogre::SceneManager* sceneManager, const HeadlessOptions& options,
                    std::ostream& out, std::ostream& err, std::vector<std::uint64_t>* hashes = nullptr);

    // "ravelin --replay FILE --headless": replays the loaded `replay` with
    // the player's car driven by its recorded input, as fast as it goes, and
    // compares every recorded state. Prints "replay verified ..." and returns
    // EXIT_FINISHED, or prints the first frame that differs and returns
    // EXIT_REPLAY_DIFFERS (unless `quiet`). The tuning values in force are
    // those of the replay while it runs, then the caller's again. With a
    // `reportFile`, the replayed race's report is written there (EXIT_FAILED
    // when it cannot be written).
    static int replay(const ReplayFile& replay, bool quiet, const std::string& logFile,
                      std::ostream& out, std::ostream& err, const std::string& reportFile = std::string());
    static int checkReplay(Ogre::SceneManager* sceneManager, const ReplayFile& replay, bool quiet,
                           std::ostream& out, std::ostream& err, const std::string& reportFile = std::string());
};
