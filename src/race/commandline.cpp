/*
 * Builds the game's command line with CLI11 and turns one parse into either an exit status or a
 * go-ahead. The constructor registers each option against the field it fills (settings, headless,
 * replayFile, headlessOptions). The options for a headless race are tied to --headless and refused
 * next to --replay. parse answers help and version on out with status 0 and reports any parse
 * error on err as a single line with status 2. It then applies each --set through
 * Tuning::setAssignment, and an empty result tells the caller to start the game with the filled
 * fields.
 */
#include "race/commandline.h"

#include <CLI/CLI.hpp>

#include <ostream>

#include "race/carroster.h"
#include "race/tuning.h"

#ifndef RAVELIN_VERSION
#error "RAVELIN_VERSION comes from the build (the project's VERSION)"
#endif

namespace
{
    const int kBadUsage = 2;   // exit status of a command line the game cannot use
}

CommandLine::CommandLine()
    : app(new CLI::App("Ravelin: a 3D car-combat racing game.\n"
                       "Started without options it opens the main menu.", "ravelin"))
{
    // The text is the program name followed by the build's version. CLI11 reports it by throwing
    // CallForVersion, which parse prints.
    app->set_version_flag("--version", std::string("ravelin ") + RAVELIN_VERSION);
    // Options are added here, one call each, with the field they fill.
    app->add_option("--set", settings, "Sets a race tuning value for this run (repeatable; "
                                       "the console's tune lists them)")
        ->type_name("NAME=VALUE");

    // The flag's Option is kept so the options below can name it in needs() and excludes().
    CLI::Option* headlessFlag = app->add_flag("--headless", headless,
        "Runs one race on Track3 without a window or sound, both cars driven by the computer, "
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
    // Range refuses a limit outside 0.01 to 86400 seconds at parse time, so a headless race always
    // has a positive limit of at most one day.
    app->add_option("--seconds", headlessOptions.seconds, "Race time limit of a headless race")
        ->check(CLI::Range(0.01, 86400.0))->needs(headlessFlag)->excludes(replayOption)->capture_default_str();
    app->add_option("--seed", headlessOptions.seed, "Seed of the race's random generator")
        ->needs(headlessFlag)->excludes(replayOption)->capture_default_str();
    app->add_option("--report", headlessOptions.reportFile, "Writes the race report (JSON) to FILE")
        ->type_name("FILE")->needs(headlessFlag)->excludes(replayOption);
    // --quiet needs --headless but is not excluded by --replay, so a headless replay check may
    // also run quiet.
    app->add_flag("--quiet", headlessOptions.quiet, "No summary line after a headless race")
        ->needs(headlessFlag);
}

CommandLine::~CommandLine() = default;

std::optional<int> CommandLine::parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    try
    {
        // CLI11 reports help, version and errors by throwing, and each catch below turns one of
        // them into an exit status.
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
        return kBadUsage;
    }
    // Settings are applied only after the whole line has parsed, and in the order given. The first
    // bad assignment returns 2 without undoing the ones before it.
    for (const std::string& setting : settings)
    {
        std::string error;
        if (!Tuning::setAssignment(setting, error))
        {
            err << "ravelin: " << error << '\n';
            return kBadUsage;
        }
    }
    // No value means parsing succeeded and the caller goes on to run the game.
    return std::nullopt;
}

const char* CommandLine::version()
{
    // The #error at the top stops the build when RAVELIN_VERSION is not defined, so this always
    // has a value.
    return RAVELIN_VERSION;
}
