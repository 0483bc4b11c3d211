// Tuning values: each one changes what it names, in a headless race; the
// defaults are the race's own numbers; bad values are refused and never
// applied, on the console and on the command line alike.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <OIS/OISKeyboard.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <OgreSceneNode.h>

#include "console/console.h"
#include "headlessrace.h"
#include "physics/physics.h"
#include "physics/rigidbody.h"
#include "race/aicarbehavior.h"
#include "race/aiweaponbehavior.h"
#include "race/bullet.h"
#include "race/car.h"
#include "race/objectmanager.h"
#include "race/pickupobject.h"
#include "race/trackdata.h"
#include "race/tuning.h"
#include "race/usercarbehavior.h"
#include "scratchdir.h"

namespace
{
    // Fixture for every test here: its destructor calls Tuning::reset(), so values set in one test
    // never carry into the next.
    struct TuningTest : public ::testing::Test
    {
        ~TuningTest() override { Tuning::reset(); }
    };

    // A straight path along +Z, two units wide: a car beside it is off it.
    void straightPath(RaceWorld& world)
    {
        // The folder is removed when the function returns; that is enough because loadTrack reads
        // the file during the call. The path runs 200 units along +Z from the origin, two units
        // wide, so a car at x = 10 is off it.
        const ScratchDir folder("ravelin_tuning_");
        world.getTrack()->loadTrack(folder.write("straight.track", "wp 0 0 0\nwp 0 0 200\nwp 50 0 250\nwidth 2\n"));
    }

    // Drive torque on the player's front left wheel with W (and Left Shift
    // when `boost`) held, about the wheel's axle.
    float driveTorque(bool boost)
    {
        RaceWorld world{headless::sceneManager()};
        world.addFloor();
        Car* car = addBoxCar(world, "userCar1", new UserCarBehavior(), Ogre::Vector3(0, 1, 0), nullptr,
                             headless::PLANTED_CAR);
        world.setUserInput(DriveInput{static_cast<unsigned char>(
            DriveInput::ACCELERATE | (boost ? DriveInput::BOOST : 0))});
        // The first update takes in the held keys, boost included. Its forces are then spent by
        // the physics step, so the torque read after the second update is that one frame's alone.
        car->update(16);                       // the boost follows the key at the end of it
        world.getPhysics()->stepSimulation(17);     // that frame's forces are spent
        car->update(16);
        Ogre::SceneNode* wheel = car->getWheelNode(0);
        const btVector3 t = world.getPhysics()->findBody(wheel)->getBulletRigidBody()->getTotalTorque();
        const Ogre::Vector3 axle = (wheel->convertLocalToWorldPosition(Ogre::Vector3::UNIT_X) -
                                    wheel->_getDerivedPosition()).normalisedCopy();
        // Torque about the axle divided by the car's power. The table expects 1 by default and 3
        // with boost, the default boost_factor.
        return Ogre::Vector3(t.x(), t.y(), t.z()).dotProduct(axle) / car->getPower();
    }

    // Where the computer aims from 10 units beside the path, standing still:
    // the look-ahead point's distance along the path.
    float lookAheadReach()
    {
        RaceWorld world{headless::sceneManager()};
        world.addFloor();
        straightPath(world);
        AICarBehavior* ai = new AICarBehavior();
        Car* car = addBoxCar(world, "aiCar1", ai, Ogre::Vector3(10, 1, 0));
        car->update(16);
        // The path starts at the origin and runs along +Z, so the target's z is its reach along
        // the path. The rows expect 12 at the defaults and 24 after doubling either ai_look_ahead
        // or top_speed_scale.
        return ai->getTarget().z;
    }

    // How far ahead the computer predicts its car, in seconds of velocity.
    float predictionSeconds()
    {
        RaceWorld world{headless::sceneManager()};
        world.addFloor();
        straightPath(world);
        AICarBehavior* ai = new AICarBehavior();
        Car* car = addBoxCar(world, "aiCar1", ai, Ogre::Vector3(0, 1, 0));
        // The car moves at 10 along +Z. The default 1.2 s of prediction puts the future position
        // 12 units ahead.
        world.getPhysics()->setLinearVelocity(car->getChassisNode(), Ogre::Vector3::UNIT_Z, 10.0f);
        car->update(16);
        return (ai->getFuturePosition() - car->getChassisNode()->getPosition()).length() / car->velocity.length();
    }

    // Launch speed of the computer's shot at a car ahead.
    float shotSpeed()
    {
        RaceWorld world{headless::sceneManager()};
        world.addFloor();
        straightPath(world);
        AICarBehavior* ai = new AICarBehavior();
        Car* shooter = addBoxCar(world, "aiCar1", ai, Ogre::Vector3(0, 1, 0));
        Car* ahead = addBoxCar(world, "userCar1", nullptr, Ogre::Vector3(0, 1, 20));
        shooter->message("AddWeapon");
        // Being shot by the car 20 units ahead makes the computer answer. The weapon update fires,
        // and the first Bullet among the managed objects gives the speed; 0 if none was made.
        ai->onShotBy(ahead);
        ai->getWeapon()->update(16);
        for (Object* object : ObjectManager::getSingletonPtr()->getObjects())
            if (Bullet* bullet = dynamic_cast<Bullet*>(object))
                return world.getPhysics()->getLinearVelocity(bullet->getNode()).length();
        return 0.0f;
    }

    // Sends bullet hits until the car is wrecked. The cap of 1000 ends the loop even if a hit does
    // no damage. The table expects 10 hits at the defaults and 5 with shot_damage 20.
    float shotsToWreck()
    {
        RaceWorld world{headless::sceneManager()};
        Car car("userCar1");
        int shots = 0;
        while (car.isAlive() && shots < 1000)
        {
            car.message("TakeDamage_Bullet");
            ++shots;
        }
        return static_cast<float>(shots);
    }

    // Hit points are read against 100. At speed 30 the table expects a cost of 5 by default and
    // exactly the tuned wall_damage of 12.5.
    float wallStrikeCost()
    {
        RaceWorld world{headless::sceneManager()};
        Car car("userCar1");
        car.speed = 30.0f;
        car.message("TakeDamage_Wall");
        return 100.0f - car.getHitPoints();
    }

    // 1 when the car may fire again 0.6 s after a shot.
    float firesAgainAfter600ms()
    {
        RaceWorld world{headless::sceneManager()};
        Car car("userCar1");
        car.message("AddWeapon");
        car.canFire();
        car.markFired(true);
        // 600 ms later. The default cooldown has passed by then (1); a cooldown of 1 s has not
        // (0).
        car.update(600);
        return car.canFire() ? 1.0f : 0.0f;
    }

    // 1 when a collected ammunition box is back 5 s later.
    float pickupBackAfterFiveSeconds()
    {
        RaceWorld world{headless::sceneManager()};
        PickupObject box("AmmoBox", 0, 0.0f, 1.0f, 0.0f);
        box.message("BeingHit");
        // The box is collected, then 5 s pass. By default it is not back yet (0); with
        // pickup_respawn 4 it is (1).
        box.update(5000);
        return box.isAvailable() ? 1.0f : 0.0f;
    }
}

TEST_F(TuningTest, EachValueChangesWhatItNames)
{
    struct Row
    {
        const char*            name;
        const char*            value;
        std::function<float()> measure;
        float                  atDefault;   // negative: only "differs" is checked
        float                  tuned;
        float                  tolerance;
    };
    // The throttleFor rows pin the computer's throttle choice. At the defaults (30, 6) gives -0.05
    // and (20, 0) gives 0.7. A sharp-turn threshold of 40, or a speed threshold of 8, turns the
    // first into the ordinary turn throttle of 0.7. A turn angle of 25 lifts the second to full
    // throttle.
    const Row rows[] = {
        { "shot_damage", "20", shotsToWreck, 10, 5, 0 },           // double damage: half the hits
        { "wall_damage", "12.5", wallStrikeCost, 5, 12.5f, 1e-4f },
        { "fire_cooldown", "1", firesAgainAfter600ms, 1, 0, 0 },
        { "pickup_respawn", "4", pickupBackAfterFiveSeconds, 0, 1, 0 },
        { "shot_speed", "120", shotSpeed, 50, 120, 1e-2f },
        { "ai_look_ahead", "1.2", lookAheadReach, 12, 24, 1e-3f },   // box car: maxvelocity 20
        { "top_speed_scale", "2", lookAheadReach, 12, 24, 1e-3f },
        { "ai_prediction", "2.5", predictionSeconds, 1.2f, 2.5f, 1e-3f },
        { "ai_sharp_turn_deg", "40", [] { return AICarBehavior::throttleFor(30, 6); }, -0.05f, 0.7f, 0 },
        { "ai_sharp_turn_speed", "8", [] { return AICarBehavior::throttleFor(30, 6); }, -0.05f, 0.7f, 0 },
        { "ai_brake_throttle", "-0.5", [] { return AICarBehavior::throttleFor(30, 6); }, -0.05f, -0.5f, 0 },
        { "ai_turn_deg", "25", [] { return AICarBehavior::throttleFor(20, 0); }, 0.7f, 1.0f, 0 },
        { "ai_turn_throttle", "0.4", [] { return AICarBehavior::throttleFor(20, 0); }, 0.7f, 0.4f, 0 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Reset before each row so the default measurement is not skewed by the row before. The
        // ASSERT stops the test on a refused value and prints the reason.
        Tuning::reset();
        EXPECT_NEAR(row.atDefault, row.measure(), row.tolerance);
        std::string error;
        ASSERT_TRUE(Tuning::set(row.name, row.value, error)) << error;
        EXPECT_NEAR(row.tuned, row.measure(), row.tolerance);
    }
}

// Drive power and boost: the torque the player's W puts on a front wheel,
// in units of the car's power.
TEST_F(TuningTest, DrivePowerAndBoostFactorScaleTheDriveTorque)
{
    struct Row { const char* name; const char* value; bool boost; float torque; };
    // A null name measures the defaults. The tuned torque is 2 × power, times the boost factor
    // only when boost is held: 2 × 3 = 6, and 1.5 with boost_factor 1.5.
    const Row rows[] = {
        { nullptr, nullptr, false, 1.0f },
        { nullptr, nullptr, true, 3.0f },
        { "drive_power_scale", "2", false, 2.0f },
        { "drive_power_scale", "2", true, 6.0f },
        { "boost_factor", "1.5", true, 1.5f },
        { "boost_factor", "1.5", false, 1.0f },
    };
    for (const Row& row : rows)
    {
        Tuning::reset();
        std::string error;
        if (row.name)
            ASSERT_TRUE(Tuning::set(row.name, row.value, error)) << error;
        EXPECT_NEAR(row.torque, driveTorque(row.boost), 1e-3f)
            << (row.name ? row.name : "defaults") << (row.boost ? " with boost" : "");
    }
}

namespace
{
    // A Console that draws nothing and exposes the lines it has printed, so each command's output
    // can be counted.
    class LinesConsole : public Console
    {
    public:
        LinesConsole() : Console(20, 50, false, nullptr, 0) {}
        std::string getText() override { return std::string(); }
        const std::list<std::string>& getLines() const { return lines; }
    };
}

TEST_F(TuningTest, ConsoleShowsSetsRefusesAndResets)
{
    LinesConsole console;
    // Registers a console item for each tuning value, plus the tune command.
    Tuning::addConsoleItems(console);
    struct Row { const char* line; float value; bool printsOne; const char* printed; };
    const Row rows[] = {
        { "shot_damage", 10, true, "shot_damage = 10" },
        { "shot_damage 25", 25, false, "" },
        { "shot_damage", 25, true, "shot_damage = 25" },
        { "shot_damage 101", 25, true, "shot_damage: 101 is outside 0 to 100; kept 25" },
        { "shot_damage -1", 25, true, "shot_damage: -1 is outside 0 to 100; kept 25" },
        { "shot_damage ten", 25, true, "shot_damage: 'ten' is not a number; kept 25" },
        { "shot_damage 12abc", 25, true, "shot_damage: '12abc' is not a number; kept 25" },
        { "shot_damage nan", 25, true, "shot_damage: 'nan' is not a number; kept 25" },
        { "shot_damage ", 25, true, "shot_damage: '' is not a number; kept 25" },
        { "shot_damage 1 2", 25, false, "" },                 // surplus words: nothing, as for variables
        { "tune reset", 10, true, "tune: every value is back at its default" },
    };
    // Each line is executed and must be accepted. The shot damage must then hold the expected
    // value, and at most one new line is printed. A refused value keeps 25, and the printed line
    // names the range or the unparsed text. A bare name prints the value, and "tune reset" brings
    // it back to 10.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.line);
        const size_t before = console.getLines().size();
        EXPECT_TRUE(console.execute(row.line));
        EXPECT_FLOAT_EQ(row.value, Tuning::get(Tuning::SHOT_DAMAGE));
        ASSERT_EQ(before + (row.printsOne ? 1 : 0), console.getLines().size());
        if (row.printsOne)
        {
            EXPECT_EQ(row.printed, console.getLines().back());
        }
    }

    ASSERT_TRUE(console.execute("boost_factor 4.5"));
    const size_t before = console.getLines().size();
    console.execute("tune");
    // tune prints one line per value, in the enum's order. That lets BOOST_FACTOR's index find its
    // line. The trailing star marks a value that differs from its default.
    ASSERT_EQ(before + Tuning::COUNT, console.getLines().size());
    auto line = console.getLines().begin();
    std::advance(line, before + Tuning::BOOST_FACTOR);
    EXPECT_EQ("boost_factor = 4.5 (default 3, 0 to 10) *", *line);

    Tuning::removeConsoleItems(console);
    // With the items removed, the console no longer knows tune and returns false.
    EXPECT_FALSE(console.execute("tune"));
}

TEST_F(TuningTest, CommandLineAssignments)
{
    struct Row { const char* assignment; bool accepted; const char* error; };
    // Rows run in order. The refusal of 0.5 reports "kept 80" because the first row set 80. A
    // missing '=' and an unknown or empty name are refused with their own messages.
    const Row rows[] = {
        { "shot_speed=80", true, "" },
        { "shot_speed=0.5", false, "shot_speed: 0.5 is outside 1 to 500; kept 80" },
        { "shot_speed", false, "--set needs name=value, not 'shot_speed'" },
        { "warp_drive=9", false, "tune: no tuning value is called 'warp_drive' (tune lists them)" },
        { "=3", false, "tune: no tuning value is called '' (tune lists them)" },
    };
    for (const Row& row : rows)
    {
        std::string error;
        EXPECT_EQ(row.accepted, Tuning::setAssignment(row.assignment, error)) << row.assignment;
        EXPECT_EQ(row.error, error) << row.assignment;
    }
    // No refused assignment changed the value set by the first row.
    EXPECT_FLOAT_EQ(80.0f, Tuning::get(Tuning::SHOT_SPEED));
}
