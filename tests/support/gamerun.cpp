/*
 * Runs the built game as a shell command from a given directory. Its standard output is collected
 * through popen, and the shell sends standard error to a file that readFile can read back.
 */
#include "gamerun.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

GameRun runGame(const std::string& arguments, const std::string& errFile)
{
    return runGameIn(RAVELIN_GAME_DIR, arguments, errFile);
}

GameRun runGameIn(const std::string& gameDirectory, const std::string& arguments, const std::string& errFile)
{
    // Paths are wrapped in single quotes so spaces survive; arguments are left unquoted, so the
    // shell splits them.
    const std::string command = "cd '" + gameDirectory + "' && ./ravelin " + arguments + " 2>'" + errFile + "'";
    GameRun run{-1, ""};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.out.append(buffer, n);
    const int raw = ::pclose(pipe);
    // A program ended by a signal reports -1 rather than an exit code.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
