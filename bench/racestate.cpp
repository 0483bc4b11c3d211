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
//   bench_racestate [races, default 10] [seconds of frame timing, default 30] [fields]
// `fields`, a list of opponent counts ("1,5"), times one race of each in
// turn, chosen in the setup tray, in the same sitting (the player's settings
// in a scratch folder), and gives each one's frame figures and its median
// against the first's.
//   bench_racestate races seconds fields circuits
// `circuits`, a list of circuit names ("Track3,Docklands"), does the same
// by circuit: timed race i on the i-th circuit (and the i-th field, or
// the last one given; "-" for the setup as it stands).
#include "gamedriver.h"
#include "scratchsettings.h"
#include "timing.h"

#include "core/gamemanager.h"

#include "menus/carselectstate.h"
#include "menus/mainmenustate.h"
#include "menus/pausestate.h"
#include "race/circuitcatalog.h"
#include "race/raceworld.h"
#include "racescreen/playstate.h"

#include <Ogre.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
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
    std::vector<int> fields;   // opponents of each timed race; empty: the first race as the setup stands
    if (argc > 3)
    {
        std::stringstream list(argv[3]);
        std::string item;
        while (std::getline(list, item, ','))
            fields.push_back(std::max(0, std::min(5, std::atoi(item.c_str()))));
    }
    std::vector<std::string> circuits;   // circuit of each timed race; empty: as the setup stands
    if (argc > 4)
    {
        std::stringstream list(argv[4]);
        std::string item;
        while (std::getline(list, item, ','))
            circuits.push_back(item);
    }
    if (argc > 3 && std::string(argv[3]) == "-")
        fields.clear();
    const size_t timedRaces = std::max<size_t>(1, std::max(fields.size(), circuits.size()));
    const int raceCount = std::max(races, static_cast<int>(timedRaces) + 1);

    std::vector<double> frames, frameProcessor, setups, teardowns, residentAfter;
    std::vector<std::vector<double>> fieldFrames(timedRaces);      // each timed race's frame times
    std::vector<std::vector<double>> fieldProcessor(timedRaces);   // and its processor time per frame
    std::vector<size_t> fieldCars(timedRaces, 0);                  // and its cars
    double lastProcessor = 0;
    double peakAfterTwo = 0;
    size_t triangles = 0, batches = 0;   // of the last timed frame
    Clock::time_point mark, lastFrame;
    GameState* const menu = MainMenuState::getSingletonPtr();
    GameState* const race = PlayState::getSingletonPtr();

    GameDriver game;
    std::unique_ptr<ScratchSettings> scratch;   // the setup tray's choice is not kept for the player
    if (!fields.empty() || !circuits.empty())
        scratch.reset(new ScratchSettings());
    for (int number = 1; number <= raceCount; ++number)
    {
        const bool timed = static_cast<size_t>(number) <= timedRaces;
        game.then([=] { return GameDriver::top() == menu && GameDriver::clickWidget("Start"); });
        game.then([] { return GameDriver::top() == CarSelectState::getSingletonPtr(); });
        const size_t turn = timed ? static_cast<size_t>(number - 1) : 0;
        if (!fields.empty())
        {
            const int opponents = fields[std::min(turn, fields.size() - 1)];
            game.then([&] { return game.framesInStep() >= 10; });
            game.then([=] { return GameDriver::clickSlider("OpponentsSlider", static_cast<float>(opponents), 0, 5); });
        }
        if (!circuits.empty())
        {
            const std::string circuit = circuits[std::min(turn, circuits.size() - 1)];
            game.then([=]
            {
                const std::vector<std::string> names = CircuitCatalog::game().names();
                const auto chosen = std::find(names.begin(), names.end(), circuit);
                if (chosen == names.end())
                {
                    std::fprintf(stderr, "[bench_racestate] %s\n", CircuitCatalog::game().whyNot(circuit).c_str());
                    std::exit(2);
                }
                auto* menu = static_cast<OgreBites::SelectMenu*>(GameDriver::trays()->getWidget("CircuitMenu"));
                menu->selectItem(static_cast<size_t>(chosen - names.begin()));
                return true;
            });
        }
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
        const double seconds = timed ? timedSeconds : 3;
        game.then([&, number, seconds, timed]
        {
            const Clock::time_point now = Clock::now();
            const double processNow = Timing::processMilliseconds();
            if (timed)
            {
                const size_t field = static_cast<size_t>(number - 1);
                fieldFrames[field].push_back(std::chrono::duration<double, std::milli>(now - lastFrame).count());
                fieldProcessor[field].push_back(processNow - lastProcessor);
                fieldCars[field] = PlayState::getSingletonPtr()->getRaceWorld()->getCars().size();
            }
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

    if (!game.run(timedSeconds * static_cast<double>(timedRaces) + 120 + 10.0 * raceCount))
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
                residentAfter[1], raceCount, residentAfter.back());
    for (size_t i = 0; i < fieldFrames.size() && (!fields.empty() || !circuits.empty()); ++i)
    {
        const double median = Timing::percentile(fieldFrames[i], 0.5);
        const double processor = Timing::percentile(fieldProcessor[i], 0.5);
        std::string race;
        if (!circuits.empty())
            race = circuits[std::min(i, circuits.size() - 1)] + ", ";
        const int opponents = fields.empty() ? static_cast<int>(fieldCars[i]) - 1 : fields[std::min(i, fields.size() - 1)];
        race += std::to_string(opponents) + (opponents == 1 ? " opponent" : " opponents");
        std::printf("%s (%zu cars): frame median %.2f ms, p99 %.2f ms over %zu frames, %.2fx the first; "
                    "processor time per frame median %.2f ms, %.2fx the first\n",
                    race.c_str(), fieldCars[i], median, Timing::percentile(fieldFrames[i], 0.99),
                    fieldFrames[i].size(), median / Timing::percentile(fieldFrames[0], 0.5), processor,
                    processor / Timing::percentile(fieldProcessor[0], 0.5));
    }
    return 0;
}
