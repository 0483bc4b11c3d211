// Balance of the cars: for each of the game's four cars, headless on the
// real physics, the top speed on W on open ground, the time from standing
// to 60 mph, and the computer's lap of Track3 in that car (standing start,
// through all eight gates). Prints one table row per car.
#include <cstdio>

#include "drivingkit.h"
#include "race/car.h"
#include "race/usercarbehavior.h"

using namespace drivingkit;

int main()
{
    std::printf("| Car | Top speed | 0-60 mph | Computer-driven lap of Track3 |\n|---|---|---|---|\n");
    for (const char* sceneFile : ALL_CARS)
    {
        float top = 0.0f, sixty = 0.0f;
        {
            RaceWorld world;
            world.addFloor();
            Car* car = world.addCar("userCar1", new UserCarBehavior(), sceneFile, Ogre::Vector3(0, 1, 0));
            world.run(1.0f);
            sixty = zeroToSixty(world, car);
            top = reachTopSpeed(world, car);
            UserCarBehavior::releaseAll();
        }
        int respawns = 0;
        const float lap = computerLapTime(sceneFile, 240.0f, &respawns);
        std::printf("| %s | %.0f mph (%.1f units/s) | %.1f s | %.1f s%s |\n", sceneFile, top * Car::MPH_PER_UNIT, top,
                    sixty, lap, respawns ? " (respawned)" : "");
    }
    return 0;
}
