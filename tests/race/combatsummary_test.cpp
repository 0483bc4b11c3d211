// What the HUD says from the ledgers: clock and gates, the death recap, the
// race stats.
#include <gtest/gtest.h>

#include "headlessrace.h"
#include "race/car.h"
#include "race/raceledger.h"
#include "racescreen/combatsummary.h"

TEST(CombatSummary, ClockAndGates)
{
    // Each row pairs seconds with the expected m:ss.hh text. Rounding to hundredths can carry into
    // the minute (59.999 gives 1:00.00), minutes do not wrap at 60 (3600 gives 60:00.00), and a
    // negative time reads as zero.
    struct Row { float seconds; const char* text; };
    for (const Row& r : { Row{ 0, "0:00.00" }, Row{ 83.456f, "1:23.46" }, Row{ 59.999f, "1:00.00" },
                          Row{ 3600, "60:00.00" }, Row{ -1, "0:00.00" } })
        EXPECT_EQ(r.text, CombatSummary::clockText(r.seconds)) << r.seconds;
    // The first argument is a bit mask of gates passed and the second is the track's gate count.
    // 0x0B sets bits 0, 1 and 3, so three of eight gates are counted.
    EXPECT_EQ("Gates 3/8   Time 0:12.50", CombatSummary::gatesText(0x0B, 8, 12.5f));
    EXPECT_EQ("Gates 8/8   Time 2:00.00", CombatSummary::gatesText(0xFF, 8, 120.0f));
    // 0x100 is bit 8, one past an eight-gate track, so it counts for nothing.
    EXPECT_EQ("Gates 0/8   Time 0:00.00", CombatSummary::gatesText(0x100, 8, 0.0f));   // no such gate
    // 0x2B sets bits 0, 1, 3 and 5. With five gates only bits 0 to 4 count, which leaves 3.
    EXPECT_EQ("Gates 3/5   Time 0:01.00", CombatSummary::gatesText(0x2B, 5, 1.0f));    // the track's own count
}

// The rows come out in the order the cars are given. Names ending in a number read as "Computer
// n", and the car named by the second argument reads "You". An unfinished car shows the lap it is
// on (lapsDone 1 of 2 gives "lap 2/2") and "-" for a best lap it never set.
TEST(CombatSummary, ResultsListTheFieldWithTimesOrTheLapStillDriven)
{
    CombatSummary::Finisher winner, player, racing;
    winner.name = "aiCar2";
    winner.finished = true;
    winner.finishTime = 125.5f;
    winner.lapsDone = winner.lapCount = 2;
    winner.bestLap = 61.25f;
    winner.hits = 3;
    // The player starts as a copy of the winner, so it is also finished with the same laps and
    // best lap; only its name, time, hits and wrecks differ.
    player = winner;
    player.name = "userCar1";
    player.finishTime = 130;
    player.wrecks = 1;
    player.hits = 0;
    racing.name = "aiCar1";
    racing.lapsDone = 1;
    racing.lapCount = 2;
    const CombatSummary::Rows rows = CombatSummary::results({ winner, player, racing }, "userCar1");
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ("1st  Computer 2", rows[0].first);
    EXPECT_EQ("2:05.50   best 1:01.25   hits 3   wrecks 0", rows[0].second);
    EXPECT_EQ("2nd  You", rows[1].first);
    EXPECT_EQ("2:10.00   best 1:01.25   hits 0   wrecks 1", rows[1].second);
    EXPECT_EQ("3rd  Computer 1", rows[2].first);
    EXPECT_EQ("lap 2/2   best -   hits 0   wrecks 0", rows[2].second);
}

namespace
{
    // The fixture is a headless world with gates, plus two cars initialised on its track. The
    // fixture owns both cars and deletes them.
    struct Summary : public ::testing::Test
    {
        RaceWorld world{headless::sceneManager()};
        Car*      player = new Car("userCar1");
        Car*      computer = new Car("aiCar1");
        Summary()
        {
            headless::addGates(world);
            player->init(world.getSceneManager(), world.getTrack(), nullptr);
            computer->init(world.getSceneManager(), world.getTrack(), nullptr);
        }
        ~Summary() override { delete player; delete computer; }

        // Each shot marks the shooter as having fired and records it as the source in the target's
        // ledger before the bullet damage arrives, so the target's ledger can credit the hit to
        // the shooter.
        void shoot(Car* shooter, Car* target, int times)
        {
            for (int i = 0; i < times; ++i)
            {
                shooter->markFired(true);
                target->getLedger().noteSource(shooter);
                target->message("TakeDamage_Bullet");
            }
        }
        // The speed is set in units from miles per hour (30 mph becomes 30 / MPH_PER_UNIT) before
        // the wall damage, so the ledger can record the strike's speed.
        void wall(Car* car, float mph)
        {
            car->update(1000);                // past the wall's cool-down
            car->speed = mph / Car::MPH_PER_UNIT;
            car->message("TakeDamage_Wall");
        }
    };
}

// The first life ends in a wreck, and the update of 4000 ms lets the car respawn. The recap then
// covers only the second life. There, three walls cost 15 HP, the contact 0 and the car's own shot
// 10, so the eighth of the computer's shots (25 + 80) is the one that wrecks it.
TEST_F(Summary, RecapSaysWhatWreckedTheCarInTheLifeThatEnded)
{
    shoot(computer, player, 2);               // an earlier life: shot, struck and wrecked
    wall(player, 30.0f);
    shoot(computer, player, 8);
    player->update(4000);
    ASSERT_EQ(1u, player->getLedger().getRespawns().size());

    wall(player, 47.0f);
    wall(player, 38.0f);
    wall(player, 25.0f);
    // Each car is noted as the other's source before the car damage, which the recap counts as one
    // contact costing nothing.
    computer->getLedger().noteSource(player);
    player->getLedger().noteSource(computer);
    player->message("TakeDamage_Car");
    shoot(player, player, 1);                 // its own shot ricocheted
    shoot(computer, player, 8);
    ASSERT_FALSE(player->isAlive());

    // Shots from the car named here read "your car"; the others read "the computer's car".
    const CombatSummary::Recap recap = CombatSummary::recap(player->getLedger(), "userCar1");
    EXPECT_EQ("Wrecked by the computer's car", recap.title);
    const CombatSummary::Rows expected = {
        { "Shots", "8 hits by the computer's car, 80 HP" },
        { "Shots", "1 hit by your car, 10 HP" },
        { "Walls", "3 strikes at 47, 38, 25 mph, 15 HP" },
        { "Contacts", "1, 0 HP" },
    };
    EXPECT_EQ(expected, recap.rows);
}

// Every wall strike costs 5 HP whatever its speed. Five strikes give 25 and seven shots give 70,
// so the sixth strike at 44 mph takes the last 5 and the title names the wall. Only the last four
// speeds of the six strikes are kept.
TEST_F(Summary, RecapNamesWallsAndKeepsTheLastFewSpeeds)
{
    for (float mph : { 90.0f, 80.0f, 70.0f, 60.0f, 50.0f })
        wall(player, mph);
    shoot(computer, player, 7);
    wall(player, 44.0f);                     // 25 + 70 + 5: the wall finishes it
    ASSERT_FALSE(player->isAlive());
    const CombatSummary::Recap recap = CombatSummary::recap(player->getLedger(), "userCar1");
    EXPECT_EQ("Wrecked on the wall at 44 mph", recap.title);
    const CombatSummary::Rows expected = {
        { "Shots", "7 hits, 70 HP" },
        { "Walls", "6 strikes, the last at 70, 60, 50, 44 mph, 30 HP" },
    };
    EXPECT_EQ(expected, recap.rows);
}

// Each AddWeapon counts as one pickup. Each car is updated 5000 ms before each gate bit, so gate n
// falls at 5n seconds. The computer stops before bit 128, so it has no eighth gate and no race
// time. Accuracy rounds to whole percent: 3 of 4 is 75%, and 10 of 11 is 90.9%, shown as 91%.
TEST_F(Summary, StatsMatchTheLedgers)
{
    player->message("AddWeapon");
    computer->message("AddWeapon");
    computer->message("AddWeapon");
    for (int bit = 1; bit <= 128; bit <<= 1)
    {
        player->update(5000);
        computer->update(5000);
        player->message("Check" + std::to_string(bit));
        if (bit < 128)
            computer->message("Check" + std::to_string(bit));
    }
    shoot(player, computer, 3);
    player->markFired(true);                  // a miss
    shoot(computer, player, 11);              // a wreck
    wall(computer, 60.0f);

    const CombatSummary::Rows expected = {
        { "Race stats", "You  /  Computer" },
        { "Race time", "0:40.00  /  -" },
        { "Gate 1", "0:05.00  /  0:05.00" }, { "Gate 2", "0:10.00  /  0:10.00" },
        { "Gate 3", "0:15.00  /  0:15.00" }, { "Gate 4", "0:20.00  /  0:20.00" },
        { "Gate 5", "0:25.00  /  0:25.00" }, { "Gate 6", "0:30.00  /  0:30.00" },
        { "Gate 7", "0:35.00  /  0:35.00" }, { "Gate 8", "0:40.00  /  -" },
        { "Shots fired", "4  /  11" },
        { "Hits", "3  /  10" },               // the eleventh shot hit a wreck
        { "Accuracy", "75%  /  91%" },
        { "Damage dealt", "30 HP  /  100 HP" },
        { "Damage taken", "100 HP  /  35 HP" },
        { "Wrecks", "1  /  0" },
        { "Pickups", "1  /  2" },
    };
    // The computer's damage taken is 30 from the player's shots plus 5 from the wall, which makes
    // 35. The last argument, 8, gives the eight Gate rows.
    EXPECT_EQ(expected, CombatSummary::stats(player->getLedger(), computer->getLedger(), 8));
}
