// The damage ledger: every change of hit points, with its cause and source,
// as the car acted on it; shots, hits, gates, pickups, wrecks and respawns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "headlessrace.h"
#include "race/aicarbehavior.h"
#include "race/car.h"
#include "race/raceledger.h"

namespace
{
    // Two cars without physics: the rules and their account only.
    struct LedgerRules : public ::testing::Test
    {
        // Members start in declaration order, so the world exists before the cars; the cars are
        // initialised without a behavior, after the gates are added.
        RaceWorld world{headless::sceneManager()};
        Car*      car = new Car("userCar1");
        Car*      other = new Car("aiCar1");
        LedgerRules()
        {
            headless::addGates(world);
            car->init(world.getSceneManager(), world.getTrack(), nullptr);
            other->init(world.getSceneManager(), world.getTrack(), nullptr);
        }
        ~LedgerRules() override { delete car; delete other; }

        // The source is noted before the damage message so that the shot is put down to the
        // shooter.
        void shotBy(Car* shooter)
        {
            car->getLedger().noteSource(shooter);
            car->message("TakeDamage_Bullet");
        }
    };
}

TEST_F(LedgerRules, DamageIsRecordedWithCauseSourceAndWhatItTook)
{
    const RaceLedger& ledger = car->getLedger();
    // Moves the car's clock to 1 s, the shot's time; later updates bring it to 2 s and then 2.1 s.
    car->update(1000);
    shotBy(other);
    car->speed = 30.0f;                      // 120.8 mph
    car->message("TakeDamage_Wall");
    car->message("TakeDamage_Wall");         // in the wall's cool-down: took nothing, not a strike
    car->speed = 4.0f;
    car->update(1000);
    car->message("TakeDamage_Wall");         // too slow to hurt
    other->getLedger().noteSource(car);      // a touch: a record every substep, one contact
    other->message("TakeDamage_Car");
    car->getLedger().noteSource(other);
    car->message("TakeDamage_Car");
    // 100 ms later, inside the contact gap, so this touch extends the same contact to end at 2.1
    // s.
    car->update(100);
    car->getLedger().noteSource(other);
    car->message("TakeDamage_Car");
    car->message("AddWeapon");

    // The shot, the first wall strike and one merged contact; the cooled-down and slow wall
    // strikes and the second touch add no entries.
    ASSERT_EQ(3u, ledger.getDamage().size());
    const RaceLedger::Damage& shot = ledger.getDamage()[0];
    EXPECT_EQ(RaceLedger::DAMAGE_SHOT, shot.cause);
    EXPECT_EQ("aiCar1", shot.source);
    EXPECT_FLOAT_EQ(10.0f, shot.hitPoints);
    EXPECT_FLOAT_EQ(1.0f, shot.time);
    const RaceLedger::Damage& wall = ledger.getDamage()[1];
    EXPECT_EQ(RaceLedger::DAMAGE_WALL, wall.cause);
    EXPECT_NEAR(30.0f * Car::MPH_PER_UNIT, wall.mph, 1e-3f);
    EXPECT_FLOAT_EQ(5.0f, wall.hitPoints);
    const RaceLedger::Damage& contact = ledger.getDamage()[2];
    EXPECT_EQ(RaceLedger::DAMAGE_CONTACT, contact.cause);
    EXPECT_EQ("aiCar1", contact.source);
    EXPECT_FLOAT_EQ(0.0f, contact.hitPoints);
    EXPECT_FLOAT_EQ(2.0f, contact.time);
    EXPECT_FLOAT_EQ(2.1f, contact.endTime);

    // From 100 hit points, 10 for the shot and 5 for the wall make 15 taken.
    EXPECT_FLOAT_EQ(100.0f - car->getHitPoints(), ledger.getDamageTaken());
    EXPECT_EQ(1u, ledger.getPickups().size());
    EXPECT_EQ(30, ledger.getPickups()[0].ammo);

    // The shooter's side: one hit on us, what it took.
    ASSERT_EQ(1, other->getLedger().getHitCount());
    EXPECT_EQ("userCar1", other->getLedger().getHits()[0].target);
    EXPECT_FLOAT_EQ(10.0f, other->getLedger().getDamageDealt());
    // A hit is written on the shooter's ledger only.
    EXPECT_EQ(0, car->getLedger().getHitCount());
}

// Two touches by the same car: a quieter gap than CONTACT_GAP_S between
// their records keeps them one contact; a longer one makes two.
TEST(LedgerContacts, AGapLongerThanTheRuleEndsAContact)
{
    // Gaps up to 400 ms stay one contact and gaps from 600 ms make two, so the rule lies between
    // them.
    const struct { unsigned long gapMs; size_t contacts; } rows[] = {
        { 100, 1 }, { 400, 1 }, { 600, 2 }, { 2000, 2 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.gapMs);
        RaceWorld world{headless::sceneManager()};
        Car car("userCar1");
        Car other("aiCar1");
        car.update(1000);
        for (int touch = 0; touch < 2; ++touch)
        {
            if (touch)
                car.update(row.gapMs);
            car.getLedger().noteSource(&other);
            car.message("TakeDamage_Car");
        }
        const std::vector<RaceLedger::Damage>& damage = car.getLedger().getDamage();
        ASSERT_EQ(row.contacts, damage.size());
        EXPECT_FLOAT_EQ(1.0f, damage[0].time);
        // A single contact ends at the second touch, 1 s plus the gap; with two, the first ends
        // where it began.
        EXPECT_FLOAT_EQ(row.contacts == 1 ? 1.0f + row.gapMs / 1000.0f : 1.0f, damage[0].endTime);
        for (const RaceLedger::Damage& contact : damage)
            EXPECT_EQ(RaceLedger::DAMAGE_CONTACT, contact.cause);
    }
}

TEST_F(LedgerRules, WreckNamesTheLastBlowAndTheRespawnStartsANewLife)
{
    const RaceLedger& ledger = car->getLedger();
    // At speed 10 the wall costs 5; nine shots of 10 then leave 5, and the tenth wrecks the car.
    car->speed = 10.0f;
    car->message("TakeDamage_Wall");
    for (int i = 0; i < 9; ++i)
        shotBy(other);
    ASSERT_TRUE(car->isAlive());
    EXPECT_EQ(0u, ledger.getWrecks().size());
    shotBy(other);                            // 100 - 5 - 100: wrecked
    ASSERT_FALSE(car->isAlive());
    shotBy(other);                            // the dead take nothing and nothing is written
    // While the car is wrecked, the pickup and the gate are not written either.
    car->message("AddWeapon");
    car->message("Check1");

    ASSERT_EQ(1u, ledger.getWrecks().size());
    EXPECT_EQ(RaceLedger::DAMAGE_SHOT, ledger.getWrecks()[0].cause);
    EXPECT_EQ("aiCar1", ledger.getWrecks()[0].source);
    EXPECT_EQ(10, ledger.countDamage(RaceLedger::DAMAGE_SHOT));
    // 5 for the wall plus 10 × 10 for shots: the blow that wrecks is counted in full.
    EXPECT_FLOAT_EQ(105.0f, ledger.getDamageTaken());
    EXPECT_TRUE(ledger.getPickups().empty());
    EXPECT_TRUE(ledger.getGates().empty());
    EXPECT_EQ(10, other->getLedger().getHitCount());

    EXPECT_EQ(0, ledger.getLife());
    // An update of 4 s brings the respawn, written at 4.0; lives count from 0, and damage after it
    // carries life 1.
    car->update(4000);
    ASSERT_TRUE(car->isAlive());
    ASSERT_EQ(1u, ledger.getRespawns().size());
    EXPECT_EQ(RaceLedger::RESPAWN_WRECKED, ledger.getRespawns()[0].cause);
    EXPECT_FLOAT_EQ(4.0f, ledger.getRespawns()[0].time);
    EXPECT_EQ(1, ledger.getLife());
    shotBy(other);
    EXPECT_EQ(1, ledger.getDamage().back().life);
}

TEST_F(LedgerRules, GatesAreWrittenOnceEachAndTheFinishOnce)
{
    const RaceLedger& ledger = car->getLedger();
    // Check messages carry a gate bit: Check4 is written as gate index 2 and Check1 as 0, and
    // repeats are ignored.
    for (int bit : { 4, 1, 4, 1 })
        car->message("Check" + std::to_string(bit));
    ASSERT_EQ(2u, ledger.getGates().size());
    EXPECT_EQ(2, ledger.getGates()[0].index);
    EXPECT_EQ(0, ledger.getGates()[1].index);
    // The finish time stays negative until every gate has been passed.
    EXPECT_LT(ledger.getFinishTime(), 0.0f);
    car->update(2500);
    // The bits 1 to 128 add the six gates still missing; the finish is written at 2.5 s, and a
    // later gate does not move it.
    for (int bit = 1; bit <= 128; bit <<= 1)
        car->message("Check" + std::to_string(bit));
    EXPECT_EQ(8u, ledger.getGates().size());
    EXPECT_FLOAT_EQ(2.5f, ledger.getFinishTime());
    car->update(1000);
    car->message("Check1");
    EXPECT_FLOAT_EQ(2.5f, ledger.getFinishTime());
}

TEST_F(LedgerRules, ShotsFiredAreCountedAtTheShot)
{
    car->message("AddWeapon");
    ASSERT_TRUE(car->canFire());
    // Shots are written at the time of markFired(true), here 0 s and 0.6 s.
    car->markFired(true);
    car->update(600);
    ASSERT_TRUE(car->canFire());
    car->markFired(true);
    car->markFired(false);                    // spends a projectile, fires nothing
    ASSERT_EQ(2, car->getLedger().getShotsFired());
    EXPECT_FLOAT_EQ(0.6f, car->getLedger().getShotTimes()[1]);
}

// A race of the game's cars on Track3, both driven and firing at each other
// by the computer: every hit point lost is in the ledger, as shots x 10 +
// wall strikes x 5 + what contacts took, and the hits one car landed are
// the shots the other took from it.
TEST(LedgerRace, AgreesWithTheHitPointsLostInARace)
{
    RaceWorld world{headless::sceneManager()};
    world.addTrack3();
    AICarBehavior* userDriver = new AICarBehavior();
    AICarBehavior* aiDriver = new AICarBehavior();
    Car* userCar = world.addCar("userCar1", userDriver, "haloCar_v2.scene", Ogre::Vector3(0, 2, 0));
    Car* aiCar = world.addCar("aiCar1", aiDriver, "Base_Car10_reduced2.scene", Ogre::Vector3(-2, 2, 3));
    // Both cars are computer-driven, and each behavior is given the other car through onShotBy.
    userDriver->onShotBy(aiCar);
    aiDriver->onShotBy(userCar);
    Car* cars[2] = { userCar, aiCar };
    float lost[2] = { 0.0f, 0.0f };
    float last[2] = { 100.0f, 100.0f };

    for (int frame = 0; frame < 120 * 60; ++frame)
    {
        // Ammunition is topped up below 5 so that both cars keep firing through the race.
        for (Car* car : cars)
            if (car->getAmmo() < 5)
                car->message("AddWeapon");
        world.step();
        for (int i = 0; i < 2; ++i)
        {
            const float hp = cars[i]->getHitPoints();
            // Only drops count towards lost; a rise in hit points is never subtracted from it.
            if (hp < last[i])
                lost[i] += last[i] - hp;
            last[i] = hp;
        }
    }
    for (int i = 0; i < 2; ++i)
    {
        const RaceLedger& ledger = cars[i]->getLedger();
        const RaceLedger& rival = cars[1 - i]->getLedger();
        SCOPED_TRACE(cars[i]->getName());
        const int shots = ledger.countDamage(RaceLedger::DAMAGE_SHOT);
        const int walls = ledger.countDamage(RaceLedger::DAMAGE_WALL);
        EXPECT_GT(shots + walls, 0);
        // Contact and overturned damage vary in size, so those come from the ledger's own totals,
        // while shots and wall strikes use their fixed costs.
        EXPECT_FLOAT_EQ(lost[i], shots * 10.0f + walls * 5.0f +
                                 ledger.getDamageTaken(RaceLedger::DAMAGE_CONTACT) +
                                 ledger.getDamageTaken(RaceLedger::DAMAGE_OVERTURNED));
        EXPECT_FLOAT_EQ(lost[i], ledger.getDamageTaken());
        // Shots this car took equal the hits its rival landed, and the rival may have fired more
        // than it hit.
        EXPECT_EQ(shots, rival.getHitCount());
        EXPECT_GE(rival.getShotsFired(), rival.getHitCount());
        // Each wreck is followed by a wrecked respawn, except the last one when the car is still
        // wrecked as the loop ends.
        EXPECT_EQ(static_cast<int>(ledger.getWrecks().size()),
                  static_cast<int>(std::count_if(ledger.getRespawns().begin(), ledger.getRespawns().end(),
                      [](const RaceLedger::Respawn& r) { return r.cause == RaceLedger::RESPAWN_WRECKED; })) +
                  (cars[i]->isAlive() ? 0 : 1));
        std::printf("[ledger race] %s: shots fired %d, hits %d, shots taken %d, walls %d, contacts %d, "
                    "wrecks %zu, respawns %zu, gates %zu, pickups %zu\n",
                    cars[i]->getName().c_str(), ledger.getShotsFired(), ledger.getHitCount(), shots, walls,
                    ledger.countDamage(RaceLedger::DAMAGE_CONTACT), ledger.getWrecks().size(),
                    ledger.getRespawns().size(), ledger.getGates().size(), ledger.getPickups().size());
    }
}
