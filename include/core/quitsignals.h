// QuitSignals: the signals that ask a program to end (SIGTERM from a session
// ending or a process manager, SIGINT from Ctrl+C in the terminal, SIGHUP
// from a closed terminal) turned into a request the frame loop reads. The
// handler only stores the signal's number; the game then quits between two
// frames as "Quit" does, so the race's recording is finished and the
// settings are saved. A second signal of the same kind, after the first has
// been taken, ends the program at once as it would without the game's
// handler (for a game that no longer reaches its frame loop).
// Process-wide; the entry point installs it around the windowed game and
// restores the previous handlers afterwards.
#pragma once

class QuitSignals
{
public:
    // Catches SIGTERM, SIGINT and SIGHUP from now on (each once).
    static void install();
    // Puts back the handlers that were there before install().
    static void restore();
    // The signal that asked to quit since the last take(), or 0; clears it.
    static int take();
    // Its name for the log ("SIGTERM").
    static const char* name(int signal);
};
