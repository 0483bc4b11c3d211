// CommandLine: the program's options, read once by the entry point before
// anything of the engine exists. Started without options the game opens its
// main menu; "--help" and "--version" answer and end the program; any
// option it does not know ends it with one line and status 2.
//
// Adding an option is two lines: a field below (with its default) and one
// add_option/add_flag call in the constructor in commandline.cpp. The parser
// itself stays private, so no other file pays for its header.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program/headlessrunner.h"

namespace CLI
{
    class App;
}

class CommandLine
{
public:
    CommandLine();
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Reads the arguments. Returns nothing when the game should run; an exit
    // status when it should end at once (0 after --help or --version, whose
    // answer goes to `out`; 2 after a bad option, whose one line goes to `err`).
    // Each "--set name=value" is applied to the race's tuning values (a
    // refused one is a bad option).
    std::optional<int> parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

    // "--headless": run one race without a window (HeadlessRunner) instead
    // of the game; its options (--car, --stage, --opponents, --laps, --difficulty,
    // --peaceful, --seconds, --seed, --report, --quiet) are refused without it.
    bool isHeadless() const { return headless; }
    const HeadlessOptions& getHeadlessOptions() const { return headlessOptions; }

    // "--replay FILE": play a recorded race back (in the window, or checked
    // with --headless); empty when not given. --car, --seed, --seconds and
    // --report are refused with it: the file holds the race.
    const std::string& getReplayFile() const { return replayFile; }

private:
    std::unique_ptr<CLI::App> app;   // the parser and its option table; owned
    std::vector<std::string>  settings;   // --set name=value, in the order given
    bool                      headless = false;   // --headless
    HeadlessOptions           headlessOptions;    // its options, with their defaults
    std::string               replayFile;         // --replay
};
