// RaceSetup: what kind of race to run, chosen before it starts. The circuit,
// how many computer cars race against the player (0 is a time trial), how
// many laps decide it and the computer drivers' level. The default value is
// the race the game has always run: Track3, one opponent, one lap, Normal.
// A plain value: car selection fills it, the race world builds by it, the
// command line, the replay header and the race report carry it.
#pragma once

#include "core/settings.h"

#include <string>
#include <vector>

struct RaceSetup
{
    enum Difficulty : unsigned char { EASY = 0, NORMAL = 1, HARD = 2 };

    static constexpr int MIN_OPPONENTS = 0;
    static constexpr int MAX_OPPONENTS = 5;
    static constexpr int MIN_LAPS = 1;
    static constexpr int MAX_LAPS = 5;
    static const char* const DEFAULT_CIRCUIT;   // "Track3"

    std::string circuit = DEFAULT_CIRCUIT;   // the circuit's track files ("Track3.track" ...)
    int         opponents = 1;               // computer cars, aiCar1 ... aiCarN
    int         laps = 1;                    // laps a car drives to finish
    Difficulty  difficulty = NORMAL;         // the computer drivers' level

    bool operator==(const RaceSetup& other) const;
    bool operator!=(const RaceSetup& other) const { return !(*this == other); }

    // "" when every value is one the game can race, else why not (one line).
    std::string problem() const;
    // "Track3, 3 opponents, 2 laps, Hard"
    std::string describe() const;

    // The circuits the game has (CircuitCatalog::game()), in the order car
    // selection lists them.
    static std::vector<std::string> circuits();
    static bool isCircuit(const std::string& name);
    // "Easy", "Normal", "Hard"
    static const char* difficultyName(Difficulty difficulty);
    // "easy" / "Easy" ... to the level; false for anything else.
    static bool parseDifficulty(const std::string& text, Difficulty& difficulty);

    // The race the player's settings file remembers, and back. The file's
    // reader has checked every value but the circuit: one the game does not
    // have is logged and the default circuit used.
    static RaceSetup fromSettings(const Settings::Race& saved);
    Settings::Race toSettings() const;
};
