// Balance of the cars: for each of the game's four cars, headless on the
// real physics, the top speed on W on open ground, the time from standing
// to 60 mph, the computer's lap of Track3 in that car (standing start,
// through all eight gates) and, for the player's cars, the lap of the
// scripted keys-only driver (KeyDriver). Prints one table row per car.
#include <cstdio>
#include <string>

#include "drivingkit.h"
#include "race/car.h"
#include "race/usercarbehavior.h"

using namespace drivingkit;

int main()
{
    std::printf("| Car | Top speed | End of the start straight | 0-60 mph | Computer-driven lap | Keys-only lap |\n"
                "|---|---|---|---|---|---|\n");
    for (const char* sceneFile : ALL_CARS)
    {
        float top = 0.0f, sixty = 0.0f;
        {
            RaceWorld world{headless::sceneManager()};
            world.addFloor();
            Car* car = world.addCar("userCar1", new UserCarBehavior(), sceneFile, Ogre::Vector3(0, 1, 0));
            world.run(1.0f);
            sixty = zeroToSixty(world, car);
            top = reachTopSpeed(world, car);
            UserCarBehavior::releaseAll();
        }
        const float straight = endOfStraightSpeed(sceneFile);
        int respawns = 0;
        const float lap = computerLapTime(sceneFile, 240.0f, &respawns);
        char keys[64] = "-";
        if (std::string(sceneFile) != COMPUTER_CAR)
        {
            RaceWorld world{headless::sceneManager()};
            world.addTrack3();
            Car* car = world.addCar("userCar1", new UserCarBehavior(), sceneFile, Ogre::Vector3(0, 2, 0));
            KeyDriver driver(car, world.getTrack());
            const float keysLap = lapTime(world, car, 240.0f, [&](float s) { driver.frame(s); });
            std::snprintf(keys, sizeof(keys), "%.1f s, %d respawns", keysLap, car->getRespawnCount());
        }
        std::printf("| %s | %.0f mph | %.0f mph | %.1f s | %.1f s%s | %s |\n", sceneFile, top * Car::MPH_PER_UNIT,
                    straight * Car::MPH_PER_UNIT, sixty, lap, respawns ? " (respawned)" : "", keys);
    }
    return 0;
}
