/*
 * Forks Xvfb with -displayfd aimed at a pipe, reads back the display number and exports it as
 * DISPLAY. The destructor stops and reaps the server, then restores the earlier DISPLAY or unsets
 * it.
 */
#include "xvfbdisplay.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

XvfbDisplay::XvfbDisplay(int width, int height)
    : serverPid(-1), hadDisplay(false)
{
    if (const char* d = std::getenv("DISPLAY"))
    {
        hadDisplay = true;
        oldDisplay = d;
    }

    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("[XvfbDisplay] pipe failed");

    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::string fdArg = std::to_string(fds[1]);

    pid_t pid = fork();
    if (pid == 0)
    {
        // The child keeps only the write end and silences Xvfb's output; if execlp fails it exits
        // with 127, the usual code for a command that cannot be run.
        close(fds[0]);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0)
        {
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fdArg.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", "+extension", "GLX", (char*)nullptr);
        _exit(127);
    }
    // With the parent's write end closed, read returns end-of-file once the child exits, instead
    // of blocking on a pipe the parent itself holds open.
    close(fds[1]);
    if (pid < 0)
    {
        close(fds[0]);
        throw std::runtime_error("[XvfbDisplay] fork failed");
    }

    // Xvfb writes the display number followed by a newline once it is ready.
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    // At most 100 polls of 200 ms each, about 20 s in all; an interrupted poll is retried without
    // counting. Digits are read one byte at a time up to the newline.
    for (int waited = 0; waited < 20000;)
    {
        int r = poll(&pfd, 1, 200);
        if (r < 0 && errno == EINTR)
            continue;
        waited += 200;
        if (r <= 0)
            continue;
        char c;
        ssize_t n = read(fds[0], &c, 1);
        if (n <= 0)
            break;
        if (c == '\n')
            break;
        number += c;
    }
    close(fds[0]);

    // No digits before the timeout or end-of-file means the server never came up, so the child is
    // terminated and reaped before throwing.
    if (number.empty())
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        throw std::runtime_error("[XvfbDisplay] Xvfb did not start (is it installed?)");
    }
    serverPid = pid;
    displayName = ":" + number;
    setenv("DISPLAY", displayName.c_str(), 1);
}

XvfbDisplay::~XvfbDisplay()
{
    if (serverPid > 0)
    {
        kill(serverPid, SIGTERM);
        waitpid(serverPid, nullptr, 0);
    }
    if (hadDisplay)
        setenv("DISPLAY", oldDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

void enterGameDirectory()
{
    if (chdir(RAVELIN_GAME_DIR) != 0)
        throw std::runtime_error(std::string("[enterGameDirectory] cannot enter ") + RAVELIN_GAME_DIR);
}
