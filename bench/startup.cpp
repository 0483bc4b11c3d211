// Start-up and restart figures of the game, with the real engine in a real
// window (run under an X server, e.g. xvfb-run -a -s "-screen 0 1280x720x24").
//   startup: process start (spawn) to the first rendered main-menu frame,
//            a fresh process per run.
//   restart: the game manager's reconfigure (what "Apply Changes" calls) to
//            the next rendered main-menu frame, in one process.
// Prints the median of 5 runs of each, in seconds. Runs in a private copy
// of the game directory so the real one keeps its configuration.
#include "console/ogreconsole.h"
#include "core/gamemanager.h"
#include "menus/gamescreens.h"
#include "menus/mainmenustate.h"
#include "gamedirectory.h"
#include "timing.h"

#include <Ogre.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace
{
    const int RUNS = 5;

    double now()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return t.tv_sec + t.tv_nsec * 1e-9;
    }

    // Child: run the game and report monotonic time stamps of main-menu frames.
    int child(const std::string& mode, int fd)
    {
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("RAVELIN_NO_ERROR_WINDOW", "1", 1);
        OgreConsole console(20, 50, false, nullptr, 0);
        GameManager* game = GameManager::getSingletonPtr();
        bool inMenu = false;   // the main menu was on top at the last frame
        int restarts = 0;
        std::vector<double> samples;
        double requested = 0;
        game->setFrameHook([&]() {
            // The first main-menu frame of each pass: a restart leaves the
            // menu for the exit state at once, and the new pass comes back
            // to it through the loading state. (A new pass's root may well
            // sit at the address of the last one, so that cannot tell.)
            const bool menu = game->getStateStack().back() == MainMenuState::getSingletonPtr();
            const bool first = menu && !inMenu;
            inMenu = menu;
            if (!first)
                return;
            double t = now();
            if (mode == "startup")
            {
                samples.push_back(t);
                game->requestShutdown();
                return;
            }
            if (requested > 0)
                samples.push_back(t - requested);
            if (restarts++ == RUNS)
            {
                game->requestShutdown();
                return;
            }
            Ogre::RenderSystem* rs = game->getRoot()->getRenderSystem();
            Ogre::NameValuePairList options;
            for (const auto& o : rs->getConfigOptions())
                options[o.first] = o.second.currentValue;
            requested = now();
            game->reconfigure(rs->getName(), options);
            inMenu = false;   // the pass may end before another frame shows the exit state
        });
        game->start(GameScreens::install(*game));
        delete game;
        for (double s : samples)
            if (write(fd, &s, sizeof s) != sizeof s)
                return 1;
        return 0;
    }

    std::vector<double> spawnChild(const char* self, const std::string& mode, const std::string& dir, double* started)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return {};
        std::string fdText = std::to_string(fds[1]);
        const char* argv[] = {self, "--child", mode.c_str(), fdText.c_str(), dir.c_str(), nullptr};
        pid_t pid;
        *started = now();
        if (posix_spawn(&pid, self, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            return {};
        close(fds[1]);
        std::vector<double> values;
        double v;
        while (read(fds[0], &v, sizeof v) == sizeof v)
            values.push_back(v);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::fprintf(stderr, "[bench] child %s failed (status %d)\n", mode.c_str(), status);
        return values;
    }
}

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // each figure shows as it is measured, piped or not
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
    {
        fs::current_path(argv[4]);
        return child(argv[2], std::atoi(argv[3]));
    }
    if (!std::getenv("DISPLAY"))
    {
        std::fprintf(stderr, "[bench] needs an X display: xvfb-run -a -s \"-screen 0 1280x720x24\" %s\n", argv[0]);
        return 1;
    }
    const GameDirectory copy;   // a private game directory: the saved settings and caches stay apart
    const std::string& dir = copy.path();
    std::string self = fs::canonical("/proc/self/exe").string();

    std::vector<double> startup;
    for (int i = 0; i < RUNS; ++i)
    {
        double started = 0;
        std::vector<double> t = spawnChild(self.c_str(), "startup", dir, &started);
        if (!t.empty())
            startup.push_back(t[0] - started);
    }
    double started = 0;
    std::vector<double> restart = spawnChild(self.c_str(), "restart", dir, &started);

    for (double s : startup) std::printf("startup run  %.3f s\n", s);
    for (double s : restart) std::printf("restart run  %.3f s\n", s);
    if (!startup.empty())
        std::printf("startup to first main-menu frame: median %.3f s of %zu runs\n", Timing::median(startup), startup.size());
    if (!restart.empty())
        std::printf("restart to next main-menu frame:  median %.3f s of %zu runs\n", Timing::median(restart), restart.size());
    return startup.size() == RUNS && restart.size() == RUNS ? 0 : 1;
}
