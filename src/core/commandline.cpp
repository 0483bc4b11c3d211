/*
 * Parses the game's command-line options with CLI11: help and version requests print their text
 * and stop, and each repeatable --set value is then applied as a race tuning assignment. parse
 * returns an exit status when the program should end now, and no value when the game should go on.
 */
#include "core/commandline.h"

#include <CLI/CLI.hpp>

#include <ostream>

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
    app->set_version_flag("--version", std::string("ravelin ") + RAVELIN_VERSION);
    // Options are added here, one call each, with the field they fill.
    app->add_option("--set", settings, "Sets a race tuning value for this run (repeatable; "
                                       "the console's tune lists them)")
        ->type_name("NAME=VALUE");
}

CommandLine::~CommandLine() = default;

std::optional<int> CommandLine::parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    try
    {
        // Help and version requests arrive as exceptions thrown from parse; they are caught below,
        // ahead of the general parse error.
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
    // Assignments are applied in the order given, only after parsing has succeeded; the first one
    // refused stops the run with status 2 and leaves the earlier ones applied.
    for (const std::string& setting : settings)
    {
        std::string error;
        if (!Tuning::setAssignment(setting, error))
        {
            err << "ravelin: " << error << '\n';
            return kBadUsage;
        }
    }
    return std::nullopt;
}

const char* CommandLine::version()
{
    return RAVELIN_VERSION;
}
