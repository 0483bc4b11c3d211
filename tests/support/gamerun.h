// The game program run as a player starts it, for the tests of its command
// line: from the game directory, with the given arguments, its standard
// output read whole and its standard error written to a file.
#pragma once

#include <string>

struct GameRun
{
    int         status;   // exit status of the program; -1 when it did not exit
    std::string out;      // standard output
};

GameRun runGame(const std::string& arguments, const std::string& errFile);
// The same from another game directory (a GameDirectory's copy).
GameRun runGameIn(const std::string& gameDirectory, const std::string& arguments, const std::string& errFile);

// The whole of a file as bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
