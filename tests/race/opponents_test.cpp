// The levels against a player: the keys-only test driver in the player's
// car races one computer opponent of each level on Track3, as the window
// sets the race up. It beats Easy; Hard beats it.
#include <gtest/gtest.h>

#include <cstdio>

#include "drivingkit.h"
#include "headlessrace.h"
#include "race/aicarbehavior.h"
#include "race/car.h"
#include "race/racesetup.h"
#include "race/usercarbehavior.h"

using namespace drivingkit;

TEST(Opponents, TheKeysOnlyPlayerBeatsEasyAndHardBeatsIt)
{
    struct Row { RaceSetup::Difficulty level; int playerAhead; };   // 1: the player finishes first, -1: the computer, 0: either
    const Row rows[] = { { RaceSetup::EASY, 1 }, { RaceSetup::NORMAL, 0 }, { RaceSetup::HARD, -1 } };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(RaceSetup::difficultyName(row.level));
        RaceWorld world(headless::sceneManager(), 4);
        RaceSetup setup;
        setup.opponents = 1;
        setup.laps = 2;
        setup.difficulty = row.level;
        world.setupRace(1, setup, RaceWorld::carSceneFile("car1"), new UserCarBehavior(), new AICarBehavior());
        world.runCountdown();
        Car* player = world.getUserCar();
        Car* computer = world.getAiCar();
        {
            KeyDriver driver(world, player);
            while (!(player->isFinished() && computer->isFinished()) && world.getElapsedMs() < 400000)
            {
                driver.frame(RaceWorld::FRAME_MS / 1000.0f);
                world.step();
            }
        }
        ASSERT_TRUE(player->isFinished());
        ASSERT_TRUE(computer->isFinished());
        const float keys = player->getLedger().getFinishTime(), level = computer->getLedger().getFinishTime();
        std::printf("[ opponents ] %-6s keys-only player %6.2f s, computer %6.2f s\n",
                    RaceSetup::difficultyName(row.level), keys, level);
        if (row.playerAhead > 0)
            EXPECT_LT(keys, level);
        else if (row.playerAhead < 0)
            EXPECT_LT(level, keys);
    }
}
