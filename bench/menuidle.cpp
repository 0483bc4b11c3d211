// What a player idling in the menus costs, in-process on the real engine in
// a real 1280 x 720 window under a private Xvfb (Mesa's software renderer):
// for the main menu, car selection and the pause menu over a race, the
// processor time of the whole process (every thread, the renderer's
// included) per second of wall time, and the frames drawn per second, over
// a quiet spell with no input.
//   bench_menuidle [seconds per screen, default 10]
#include "gamedriver.h"

#include "menus/carselectstate.h"
#include "menus/mainmenustate.h"
#include "menus/pausestate.h"
#include "race/playstate.h"

#include <OIS.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <time.h>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    double processSeconds()
    {
        timespec t;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec + t.tv_nsec * 1e-9;
    }

    struct Spell
    {
        std::string screen;
        double cores = 0;            // processor seconds per wall second
        double framesPerSecond = 0;
    };

    // Adds the steps that sit still in the current screen for a settling
    // second and then `seconds`, and record what that cost.
    void idle(GameDriver& game, std::vector<Spell>& spells, const std::string& screen, double seconds)
    {
        struct Marks { Clock::time_point wall; double processor = 0; int frames = 0; };
        auto marks = std::make_shared<Marks>();
        game.then([&game] { return game.framesInStep() >= 60; });
        game.then([marks]
        {
            marks->wall = Clock::now();
            marks->processor = processSeconds();
            marks->frames = 0;
            return true;
        });
        game.then([marks, &spells, screen, seconds]
        {
            ++marks->frames;
            const double wall = std::chrono::duration<double>(Clock::now() - marks->wall).count();
            if (wall < seconds)
                return false;
            Spell spell;
            spell.screen = screen;
            spell.cores = (processSeconds() - marks->processor) / wall;
            spell.framesPerSecond = marks->frames / wall;
            spells.push_back(spell);
            std::printf("%-15s %5.3f cores, %5.1f frames/s\n", screen.c_str(), spell.cores, spell.framesPerSecond);
            std::fflush(stdout);
            return true;
        });
    }
}

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // each figure shows as it is measured, piped or not
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10;
    std::vector<Spell> spells;

    GameDriver game;
    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr(); });
    idle(game, spells, "main menu", seconds);
    game.then([] { return GameDriver::clickWidget("Start"); });
    game.then([] { return GameDriver::top() == CarSelectState::getSingletonPtr(); });
    idle(game, spells, "car selection", seconds);
    game.then([] { return GameDriver::clickWidget("Apply"); });
    game.then([] { return GameDriver::top() == PlayState::getSingletonPtr(); });
    game.then([&game] { return game.framesInStep() >= 30; });
    game.then([] { GameDriver::keyDown(OIS::KC_ESCAPE); GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
    game.then([] { return GameDriver::top() == PauseState::getSingletonPtr(); });
    idle(game, spells, "pause menu", seconds);
    game.then([] { return GameDriver::clickWidget("Quit"); });
    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr(); });
    game.then([] { return GameDriver::clickWidget("Quit"); });

    if (!game.run(3 * seconds + 120))
    {
        std::fprintf(stderr, "[bench_menuidle] the script did not finish\n");
        return 1;
    }
    if (spells.size() != 3)
        return 1;
    std::printf("processor time per second idling (1.0 = one core busy), %.0f s each:\n", seconds);
    for (const Spell& spell : spells)
        std::printf("  %-15s %5.3f cores at %5.1f frames/s\n", spell.screen.c_str(), spell.cores,
                    spell.framesPerSecond);
    return 0;
}
