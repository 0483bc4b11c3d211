#include "program/commandline.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <ostream>

#include "core/version.h"
#include "race/carroster.h"
#include "race/racesetup.h"
#include "race/tuning.h"


namespace
{
    const int    BAD_USAGE   = 2;         // exit status of a command line the game cannot use
    const double MIN_SECONDS = 0.01;      // shortest race time limit
    const double MAX_SECONDS = 86400.0;   // longest: a day of race time

    // The race time limit: a number of seconds the race can count to. The
    // range check alone lets "nan" through (no comparison with it is true).
    CLI::Validator raceSeconds()
    {
        return CLI::Validator(
            [](std::string& text) -> std::string {
                double value = 0;
                if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) ||
                    value < MIN_SECONDS || value > MAX_SECONDS)
                    return "'" + text + "' is not a number of seconds from 0.01 to 86400";
                return std::string();
            },
            "SECONDS in [0.01 - 86400]");
    }

    // A seed is a whole number from 0 to 2^64 - 1 written in decimal. The
    // parser alone would take "-5" as 2^64 - 5 and a number past the range
    // as the largest seed.
    CLI::Validator raceSeed()
    {
        return CLI::Validator(
            [](std::string& text) -> std::string {
                std::uint64_t value = 0;
                const char* end = text.data() + text.size();
                const std::from_chars_result read = std::from_chars(text.data(), end, value);
                if (text.empty() || read.ec != std::errc() || read.ptr != end)
                    return "'" + text + "' is not a whole number from 0 to 18446744073709551615";
                return std::string();
            },
            "SEED in [0 - 18446744073709551615]");
    }
}

CommandLine::CommandLine()
    : app(new CLI::App("Ravelin: a 3D car-combat racing game.\n"
                       "Started without options it opens the main menu.", "ravelin"))
{
    app->set_version_flag("--version", std::string("ravelin ") + Version::NUMBER);
    // Options are added here, one call each, with the field they fill.
    app->add_option("--set", settings, "Sets a race tuning value for this run (repeatable; "
                                       "the console's tune lists them)")
        ->type_name("NAME=VALUE");

    CLI::Option* headlessFlag = app->add_flag("--headless", headless,
        "Runs one race (on Track3 unless --stage names another circuit) without a window or sound, "
        "every car driven by the computer, "
        "as fast as the machine allows; exit status 0 when a car finished, 3 when time ran out");
    CLI::Option* replayOption = app->add_option("--replay", replayFile,
        "Plays a recorded race (replays/ in the game's data folder) back in the window; with --headless "
        "checks it as fast as the machine allows: exit status 0 when it replays the same race, 4 when "
        "it differs, 2 when the file is refused")
        ->type_name("FILE");
    // A replay's race is the recorded one: its car, seed and length come from the file.
    app->add_option("--car", headlessOptions.car, "The player's car in a headless race")
        ->check(CLI::IsMember(CarRoster::playerNames()))->needs(headlessFlag)->excludes(replayOption)
        ->capture_default_str();
    app->add_option("--seconds", headlessOptions.seconds, "Race time limit of a headless race")
        ->check(raceSeconds())->needs(headlessFlag)->excludes(replayOption)->capture_default_str();
    app->add_option("--seed", headlessOptions.seed, "Seed of the race's random generator")
        ->check(raceSeed())->needs(headlessFlag)->excludes(replayOption)->capture_default_str();
    // Checked once the game directory, where the circuits are, is known.
    app->add_option("--stage", headlessOptions.setup.circuit,
                    "The circuit of a headless race, by its name (data/circuits/ in the game directory)")
        ->type_name("NAME")->needs(headlessFlag)->excludes(replayOption)->capture_default_str();
    app->add_option("--opponents", headlessOptions.setup.opponents,
                    "Computer cars in a headless race (0 races the player's car alone)")
        ->check(CLI::Range(RaceSetup::MIN_OPPONENTS, RaceSetup::MAX_OPPONENTS))->needs(headlessFlag)
        ->excludes(replayOption)->capture_default_str();
    app->add_option("--laps", headlessOptions.setup.laps, "Laps of a headless race")
        ->check(CLI::Range(RaceSetup::MIN_LAPS, RaceSetup::MAX_LAPS))->needs(headlessFlag)
        ->excludes(replayOption)->capture_default_str();
    app->add_option_function<std::string>("--difficulty",
        [this](const std::string& text) { RaceSetup::parseDifficulty(text, headlessOptions.setup.difficulty); },
        "The computer drivers' level in a headless race: easy, normal or hard")
        ->check(CLI::IsMember({ "easy", "normal", "hard" }, CLI::ignore_case))->type_name("easy|normal|hard")
        ->default_str("normal")->needs(headlessFlag)->excludes(replayOption);
    // A replay's report is that of the replayed race.
    app->add_option("--report", headlessOptions.reportFile, "Writes the race report (JSON) to FILE; with "
                    "--replay, the report of the recorded race")
        ->type_name("FILE")->needs(headlessFlag);
    app->add_flag("--quiet", headlessOptions.quiet, "No summary line after a headless race")
        ->needs(headlessFlag);
    app->add_flag("--peaceful", headlessOptions.peaceful,
                  "No driver of a headless race attacks; each fires only back at whoever shot it")
        ->needs(headlessFlag)->excludes(replayOption);
}

CommandLine::~CommandLine() = default;

std::optional<int> CommandLine::parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    try
    {
        app->parse(argc, argv);
    }
    catch (const CLI::CallForHelp&)
    {
        out << app->help();
        return 0;
    }
    catch (const CLI::CallForAllHelp&)
    {
        out << app->help("", CLI::AppFormatMode::All);
        return 0;
    }
    catch (const CLI::CallForVersion& e)
    {
        out << e.what() << '\n';
        return 0;
    }
    catch (const CLI::ParseError& e)
    {
        // One line: what was wrong and where the list of options is.
        std::string what = e.what();
        for (char& c : what)
            if (c == '\n')
                c = ' ';
        err << "ravelin: " << what << " (see ravelin --help)\n";
        return BAD_USAGE;
    }
    for (const std::string& setting : settings)
    {
        std::string error;
        if (!Tuning::setAssignment(setting, error))
        {
            err << "ravelin: " << error << '\n';
            return BAD_USAGE;
        }
    }
    return std::nullopt;
}
