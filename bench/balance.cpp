// Balance of the cars: for each of the game's four cars, headless on the
// real physics, the top speed on W on open ground, the time from standing
// to 60 mph, the U-turn from 40 mph (A held, off the throttle), the
// computer's lap of Track3 in that car (standing start, through all eight
// gates) and, for the player's cars, the lap of the scripted keys-only
// driver (KeyDriver). Prints one table row per car.
#include <cstdio>
#include <string>

#include "drivingkit.h"
#include "race/car.h"
#include "race/usercarbehavior.h"

using namespace drivingkit;

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // each row shows as it is measured, piped or not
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
