// Race figures of the whole game, in-process on the real engine in a real
// 1280 x 720 window under a private Xvfb (Mesa's software renderer), driven
// through the game manager's input handlers as a player would:
//   frame:    frame-loop iterations (input, update, render) of the first race
//             over 30 s, the player's car driving on a held W and the
//             computer's car on its own behaviour: median and 99th percentile;
//   set-up:   "Apply Changes" in car selection to the first rendered race
//             frame: median of all races;
//   teardown: "Quit to Main Menu" in the pause menu to the first rendered
//             main-menu frame: median of all races;
//   memory:   peak resident memory after two whole races, and the resident
//             memory back in the main menu after race 2 and after race 10.
//   bench_racestate [races, default 10] [seconds of frame timing, default 30]
#include "gamedriver.h"
#include "timing.h"

#include "core/gamemanager.h"

#include "menus/carselectstate.h"
#include "menus/mainmenustate.h"
#include "menus/pausestate.h"
#include "racescreen/playstate.h"

#include <Ogre.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    // A "VmRSS" or "VmHWM" line of /proc/self/status, in MB.
    double statusMegabytes(const std::string& key)
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind(key + ":", 0) == 0)
                return std::atof(line.c_str() + key.size() + 1) / 1024.0;
        return 0;
    }
}

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // each figure shows as it is measured, piped or not
    const int races = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    const double timedSeconds = argc > 2 ? std::atof(argv[2]) : 30;

    std::vector<double> frames, frameProcessor, setups, teardowns, residentAfter;
    double lastProcessor = 0;
    double peakAfterTwo = 0;
    size_t triangles = 0, batches = 0;   // of the last timed frame
    Clock::time_point mark, lastFrame;
    GameState* const menu = MainMenuState::getSingletonPtr();
    GameState* const race = PlayState::getSingletonPtr();

    GameDriver game;
    for (int number = 1; number <= races; ++number)
    {
        game.then([=] { return GameDriver::top() == menu && GameDriver::clickWidget("Start"); });
        game.then([] { return GameDriver::top() == CarSelectState::getSingletonPtr(); });
        // The step that clicks runs after a frame; the race is built inside
        // the click, and the next call comes after its first frame.
        game.then([&] { mark = Clock::now(); return GameDriver::clickWidget("Apply"); });
        game.then([&] { setups.push_back(Timing::millisecondsSince(mark)); return GameDriver::top() == race; });

        // Settle on the wheels, then hold W: both cars drive.
        game.then([&] { return game.framesInStep() >= 30; });
        game.then([&]
        {
            GameDriver::keyDown(OIS::KC_W);
            mark = lastFrame = Clock::now();
            lastProcessor = Timing::processMilliseconds();
            return true;
        });
        const double seconds = number == 1 ? timedSeconds : 3;
        game.then([&, number, seconds]
        {
            const Clock::time_point now = Clock::now();
            const double processNow = Timing::processMilliseconds();
            if (number == 1)
            {
                frames.push_back(std::chrono::duration<double, std::milli>(now - lastFrame).count());
                frameProcessor.push_back(processNow - lastProcessor);
            }
            lastFrame = now;
            lastProcessor = processNow;
            if (number == 1)
            {
                const Ogre::RenderTarget::FrameStats& stats =
                    GameManager::getSingletonPtr()->getRenderWindow()->getStatistics();
                triangles = stats.triangleCount;
                batches = stats.batchCount;
            }
            return std::chrono::duration<double>(now - mark).count() >= seconds;
        });
        game.then([] { GameDriver::keyUp(OIS::KC_W); GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
        game.then([&] { return GameDriver::top() == PauseState::getSingletonPtr() &&
                               (mark = Clock::now(), GameDriver::clickWidget("Quit")); });
        game.then([&, number]
        {
            teardowns.push_back(Timing::millisecondsSince(mark));
            residentAfter.push_back(statusMegabytes("VmRSS"));
            if (number == 2)
                peakAfterTwo = statusMegabytes("VmHWM");
            std::printf("race %2d: set-up %.0f ms, teardown %.0f ms, resident %.1f MB\n", number,
                        setups.back(), teardowns.back(), residentAfter.back());
            std::fflush(stdout);
            return GameDriver::top() == menu;
        });
    }
    game.then([] { return GameDriver::clickWidget("Quit"); });

    if (!game.run(timedSeconds + 120))
    {
        std::fprintf(stderr, "[bench_racestate] the script did not finish\n");
        return 1;
    }

    std::printf("frame time over %.0f s (%zu frames): median %.2f ms, p99 %.2f ms\n", timedSeconds,
                frames.size(), Timing::percentile(frames, 0.5), Timing::percentile(frames, 0.99));
    std::printf("processor time per frame (all threads): median %.2f ms, p99 %.2f ms\n",
                Timing::percentile(frameProcessor, 0.5), Timing::percentile(frameProcessor, 0.99));
    std::printf("last timed frame: %zu triangles in %zu batches\n", triangles, batches);
    std::printf("race set-up (Apply Changes -> first race frame): median %.0f ms over %zu races\n",
                Timing::percentile(setups, 0.5), setups.size());
    std::printf("race teardown (Quit to Main Menu -> first menu frame): median %.0f ms\n",
                Timing::percentile(teardowns, 0.5));
    std::printf("peak resident memory after two races: %.1f MB\n", peakAfterTwo);
    std::printf("resident memory in the main menu after race 2: %.1f MB, after race %d: %.1f MB\n",
                residentAfter[1], races, residentAfter.back());
    return 0;
}
