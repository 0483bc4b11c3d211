// Balance of the cars: for each of the game's four cars, headless on the
// real physics, the top speed on W on open ground, the time from standing
// to 60 mph, the U-turn from 40 mph (A held, off the throttle), the
// computer's lap of Track3 in that car (standing start, through all eight
// gates) and, for the player's cars, the lap of the scripted keys-only
// driver (KeyDriver). Prints one table row per car.
//
//   bench_balance                  the cars' table on Track3
//   bench_balance CIRCUIT...       for each circuit of the game's catalogue
//                                  ("all": every one), the computer's lap in
//                                  each car and the keys-only laps, each
//                                  against the computer's lap in its own car
//   bench_balance --levels CIRCUIT...  the computer's lap in each car at
//                                  each level (Easy, Normal, Hard), with its
//                                  respawns
#include <cstdio>
#include <string>
#include <vector>

#include "drivingkit.h"
#include "race/car.h"
#include "race/circuitcatalog.h"
#include "race/usercarbehavior.h"

using namespace drivingkit;

namespace
{
    // "12.3 s (1.05x), 0 respawns", or "no lap" when it did not finish.
    std::string lapText(float lap, float against, int respawns)
    {
        char text[64];
        if (lap < 0.0f)
            std::snprintf(text, sizeof(text), "no lap, %d respawns", respawns);
        else
            std::snprintf(text, sizeof(text), "%.1f s (%.2fx), %d respawns", lap, lap / against, respawns);
        return text;
    }

    void circuitLaps(const std::vector<std::string>& circuits)
    {
        std::printf("| Circuit | Car | Computer-driven lap | Keys-only lap |\n|---|---|---|---|\n");
        for (const std::string& circuit : circuits)
        {
            int ownRespawns = 0;
            const float computerLap = computerLapTime(COMPUTER_CAR, 300.0f, &ownRespawns, circuit);
            if (computerLap < 0.0f)
            {
                std::printf("| %s | %s | no lap, %d respawns | - |\n", circuit.c_str(), COMPUTER_CAR, ownRespawns);
                continue;
            }
            for (const char* sceneFile : ALL_CARS)
            {
                int respawns = ownRespawns;
                const float lap = sceneFile == std::string(COMPUTER_CAR)
                    ? computerLap : computerLapTime(sceneFile, 300.0f, &respawns, circuit);
                std::string keys = "-";
                if (sceneFile != std::string(COMPUTER_CAR))
                {
                    int keysRespawns = 0;
                    keys = lapText(keysOnlyLapTime(sceneFile, 300.0f, &keysRespawns, circuit), computerLap,
                                   keysRespawns);
                }
                std::printf("| %s | %s | %s | %s |\n", circuit.c_str(), sceneFile,
                            lapText(lap, computerLap, respawns).c_str(), keys.c_str());
            }
        }
    }

    void levelLaps(const std::vector<std::string>& circuits)
    {
        const RaceSetup::Difficulty levels[] = { RaceSetup::EASY, RaceSetup::NORMAL, RaceSetup::HARD };
        std::printf("| Circuit | Car | Easy | Normal | Hard |\n|---|---|---|---|---|\n");
        for (const std::string& circuit : circuits)
            for (const char* sceneFile : ALL_CARS)
            {
                std::string row = "| " + circuit + " | " + sceneFile + " |";
                for (RaceSetup::Difficulty level : levels)
                {
                    int respawns = 0;
                    const float lap = computerLapTime(sceneFile, 300.0f, &respawns, circuit, level);
                    char cell[48];
                    if (lap < 0.0f)
                        std::snprintf(cell, sizeof(cell), " no lap (%d) |", respawns);
                    else
                        std::snprintf(cell, sizeof(cell), " %.1f s (%d) |", lap, respawns);
                    row += cell;
                }
                std::printf("%s\n", row.c_str());
            }
    }
}

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // each row shows as it is measured, piped or not
    const bool levels = argc > 1 && std::string(argv[1]) == "--levels";
    if (levels)
    {
        --argc;
        ++argv;
    }
    if (argc > 1)
    {
        std::vector<std::string> circuits(argv + 1, argv + argc);
        if (circuits.size() == 1 && circuits[0] == "all")
            circuits = CircuitCatalog::game().names();
        if (levels)
            levelLaps(circuits);
        else
            circuitLaps(circuits);
        headless::shutdown();
        return 0;
    }
    std::printf("| Car | Top speed | End of the start straight | 0-60 mph | U-turn from 40 mph | Computer-driven lap | "
                "Keys-only lap |\n"
                "|---|---|---|---|---|---|---|\n");
    // The keys-only laps are set against the computer's lap in its own car.
    const float computerLap = computerLapTime(COMPUTER_CAR);
    for (const char* sceneFile : ALL_CARS)
    {
        float top = 0.0f, sixty = 0.0f, turn = 0.0f;
        {
            RaceWorld world{headless::sceneManager()};
            world.addFloor();
            Car* car = world.addCar("userCar1", new UserCarBehavior(), sceneFile, Ogre::Vector3(0, 1, 0));
            world.run(1.0f);
            sixty = zeroToSixty(world, car);
            top = reachTopSpeed(world, car);
        }
        {
            RaceWorld world{headless::sceneManager()};
            world.addFloor();
            Car* car = world.addCar("userCar1", new UserCarBehavior(), sceneFile, Ogre::Vector3(0, 1, 0));
            world.run(1.0f);
            turn = uTurn(world, car, 40.0f / Car::MPH_PER_UNIT);
        }
        const float straight = endOfStraightSpeed(sceneFile);
        int respawns = 0;
        const float lap = computerLapTime(sceneFile, 240.0f, &respawns);
        char keys[64] = "-";
        if (std::string(sceneFile) != COMPUTER_CAR)
        {
            int keysRespawns = 0;
            const float keysLap = keysOnlyLapTime(sceneFile, 240.0f, &keysRespawns);
            std::snprintf(keys, sizeof(keys), "%.1f s (%.2fx), %d respawns", keysLap, keysLap / computerLap,
                          keysRespawns);
        }
        std::printf("| %s | %.0f mph | %.0f mph | %.2f s | %.2f s | %.1f s%s | %s |\n", sceneFile,
                    top * Car::MPH_PER_UNIT, straight * Car::MPH_PER_UNIT, sixty, turn, lap,
                    respawns ? " (respawned)" : "", keys);
    }
    headless::shutdown();
    return 0;
}
