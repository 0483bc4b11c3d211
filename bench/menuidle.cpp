// What a player idling in the menus costs, in-process on the real engine in
// a real 1280 x 720 window under a private Xvfb (Mesa's software renderer):
// for the main menu, car selection and the pause menu over a race, the
// processor time of the whole process (every thread, the renderer's
// included) per second of wall time, and the frames drawn per second (the
// root's frame count), over a quiet spell with no input that begins once the
// player has left the screen alone for `settle` seconds: the game draws
// less the longer nobody touches it, and this is what it settles to.
//   bench_menuidle [seconds per screen, default 10] [settle seconds, default 6]
#include "gamedriver.h"
#include "timing.h"

#include "core/gamemanager.h"

#include "menus/carselectstate.h"
#include "menus/mainmenustate.h"
#include "menus/pausestate.h"
#include "racescreen/playstate.h"

#include <OIS.h>
#include <Ogre.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    double processSeconds() { return Timing::processMilliseconds() / 1000.0; }

    struct Spell
    {
        std::string screen;
        double cores = 0;            // processor seconds per wall second, median of the seconds
        double framesPerSecond = 0;  // frames drawn per wall second, median of the seconds
        double coresLow = 0, coresHigh = 0;
    };

    unsigned long framesDrawn()
    {
        return GameManager::getSingletonPtr()->getRoot()->getNextFrameNumber();
    }

    // Adds the steps that sit still in the current screen for `settle`
    // seconds and then `seconds`, one second at a time, and record what each
    // second cost.
    void idle(GameDriver& game, std::vector<Spell>& spells, const std::string& screen, double seconds, double settle)
    {
        struct Marks
        {
            Clock::time_point start, wall;
            double processor = 0;
            unsigned long frames = 0;
            std::vector<double> cores, frameRates;
        };
        auto marks = std::make_shared<Marks>();
        game.then([marks] { marks->start = Clock::now(); return true; });
        game.then([marks, settle]
        {
            return std::chrono::duration<double>(Clock::now() - marks->start).count() >= settle;
        });
        game.then([marks]
        {
            marks->start = marks->wall = Clock::now();
            marks->processor = processSeconds();
            marks->frames = framesDrawn();
            return true;
        });
        game.then([marks, &spells, screen, seconds]
        {
            const Clock::time_point now = Clock::now();
            const double wall = std::chrono::duration<double>(now - marks->wall).count();
            if (wall >= 1.0)
            {
                const double processor = processSeconds();
                const unsigned long frames = framesDrawn();
                marks->cores.push_back((processor - marks->processor) / wall);
                marks->frameRates.push_back((frames - marks->frames) / wall);
                marks->wall = now;
                marks->processor = processor;
                marks->frames = frames;
            }
            if (std::chrono::duration<double>(now - marks->start).count() < seconds)
                return false;
            Spell spell;
            spell.screen = screen;
            spell.cores = Timing::median(marks->cores);
            spell.framesPerSecond = Timing::median(marks->frameRates);
            spell.coresLow = *std::min_element(marks->cores.begin(), marks->cores.end());
            spell.coresHigh = *std::max_element(marks->cores.begin(), marks->cores.end());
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
    const double settle = argc > 2 ? std::max(0.0, std::atof(argv[2])) : 6;
    std::vector<Spell> spells;

    GameDriver game;
    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr(); });
    idle(game, spells, "main menu", seconds, settle);
    game.then([] { return GameDriver::clickWidget("Start"); });
    game.then([] { return GameDriver::top() == CarSelectState::getSingletonPtr(); });
    idle(game, spells, "car selection", seconds, settle);
    game.then([] { return GameDriver::clickWidget("Apply"); });
    game.then([] { return GameDriver::top() == PlayState::getSingletonPtr(); });
    game.then([&game] { return game.framesInStep() >= 30; });
    game.then([] { GameDriver::keyDown(OIS::KC_ESCAPE); GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
    game.then([] { return GameDriver::top() == PauseState::getSingletonPtr(); });
    idle(game, spells, "pause menu", seconds, settle);
    game.then([] { return GameDriver::clickWidget("Quit"); });
    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr(); });
    game.then([] { return GameDriver::clickWidget("Quit"); });

    if (!game.run(3 * (seconds + settle) + 120))
    {
        std::fprintf(stderr, "[bench_menuidle] the script did not finish\n");
        return 1;
    }
    if (spells.size() != 3)
        return 1;
    std::printf("processor time per second idling (1.0 = one core busy), median of %.0f one-second\n"
                "spells after %.0f s alone (lowest and highest second in brackets):\n", seconds, settle);
    for (const Spell& spell : spells)
        std::printf("  %-15s %5.3f cores (%5.3f-%5.3f) at %5.1f frames/s\n", spell.screen.c_str(), spell.cores,
                    spell.coresLow, spell.coresHigh, spell.framesPerSecond);
    return 0;
}
