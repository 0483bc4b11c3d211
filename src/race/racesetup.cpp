/*
 * Describes one race, made of a circuit, an opponent count, a lap count and a difficulty, and
 * converts it to and from the settings file's race section. problem checks a setup against the
 * circuit catalogue and the limits, and returns an empty string when the race can run.
 * fromSettings never fails: it clamps the counts into range and falls back to the setup's default
 * circuit and to Normal difficulty. Difficulty names are capitalised for display and start with a
 * lower-case letter in the settings.
 */
#include "race/racesetup.h"

#include "core/log.h"
#include "race/circuitcatalog.h"

#include <algorithm>
#include <cctype>

const char* const RaceSetup::DEFAULT_CIRCUIT = "Track3";

// The settings file checks the same limits before a race is made of it.
static_assert(Settings::Race::MIN_OPPONENTS == RaceSetup::MIN_OPPONENTS &&
              Settings::Race::MAX_OPPONENTS == RaceSetup::MAX_OPPONENTS &&
              Settings::Race::MIN_LAPS == RaceSetup::MIN_LAPS && Settings::Race::MAX_LAPS == RaceSetup::MAX_LAPS,
              "the settings file and the race disagree on the limits");

namespace
{
    std::string plural(int count, const char* one, const char* many)
    {
        // plural(1, "lap", "laps") gives "1 lap", and plural(3, "lap", "laps") gives "3 laps".
        return std::to_string(count) + " " + (count == 1 ? one : many);
    }
}

bool RaceSetup::operator==(const RaceSetup& other) const
{
    return circuit == other.circuit && opponents == other.opponents && laps == other.laps &&
           difficulty == other.difficulty;
}

std::vector<std::string> RaceSetup::circuits()
{
    return CircuitCatalog::game().names();
}

bool RaceSetup::isCircuit(const std::string& name)
{
    return CircuitCatalog::game().find(name) != nullptr;
}

std::string RaceSetup::problem() const
{
    if (!isCircuit(circuit))
        return "no circuit is called '" + circuit + "'";
    if (opponents < MIN_OPPONENTS || opponents > MAX_OPPONENTS)
        return std::to_string(opponents) + " opponents: a race has " + std::to_string(MIN_OPPONENTS) +
               " to " + std::to_string(MAX_OPPONENTS);
    if (laps < MIN_LAPS || laps > MAX_LAPS)
        return std::to_string(laps) + " laps: a race has " + std::to_string(MIN_LAPS) + " to " +
               std::to_string(MAX_LAPS);
    // Any difficulty value beyond HARD is refused.
    if (difficulty > HARD)
        return "no difficulty " + std::to_string(difficulty);
    return std::string();
}

std::string RaceSetup::describe() const
{
    return circuit + ", " + plural(opponents, "opponent", "opponents") + ", " + plural(laps, "lap", "laps") +
           ", " + difficultyName(difficulty);
}

const char* RaceSetup::difficultyName(Difficulty difficulty)
{
    switch (difficulty)
    {
    case EASY: return "Easy";
    case HARD: return "Hard";
    // Any value other than EASY and HARD reads as Normal.
    default:   return "Normal";
    }
}

bool RaceSetup::parseDifficulty(const std::string& text, Difficulty& difficulty)
{
    std::string lower = text;
    // The input is lower-cased and compared with each display name lowered at its first letter, so
    // HARD, Hard and hard all match.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (Difficulty level : { EASY, NORMAL, HARD })
    {
        std::string name = difficultyName(level);
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        if (lower == name)
        {
            difficulty = level;
            return true;
        }
    }
    return false;
}

RaceSetup RaceSetup::fromSettings(const Settings::Race& saved)
{
    RaceSetup setup;
    // An unknown circuit leaves the setup's own circuit in place and is logged.
    if (isCircuit(saved.circuit))
        setup.circuit = saved.circuit;
    else
        Log::line("RaceSetup", "the settings' race.circuit \"" + saved.circuit + "\" is no circuit of this game; " +
                                   DEFAULT_CIRCUIT + " used");
    // Out-of-range counts are clamped without a message: a saved count above MAX_OPPONENTS becomes
    // MAX_OPPONENTS.
    setup.opponents = std::clamp(saved.opponents, MIN_OPPONENTS, MAX_OPPONENTS);
    setup.laps = std::clamp(saved.laps, MIN_LAPS, MAX_LAPS);
    if (!parseDifficulty(saved.difficulty, setup.difficulty))
        setup.difficulty = NORMAL;
    return setup;
}

Settings::Race RaceSetup::toSettings() const
{
    Settings::Race saved;
    saved.circuit = circuit;
    saved.opponents = opponents;
    saved.laps = laps;
    saved.difficulty = difficultyName(difficulty);
    // The first letter is lowered so the saved text reads back through parseDifficulty.
    saved.difficulty[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(saved.difficulty[0])));
    return saved;
}
