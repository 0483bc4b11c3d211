// Ammunition boxes: a touching car gains 30 projectiles once, the box then
// hides for ten seconds and gives again; a dead car uses it up for nothing.
#include <gtest/gtest.h>

#include <OgreSceneNode.h>

#include "headlessrace.h"
#include "physics/physics.h"
#include "physics/physicseventargs.h"
#include "race/car.h"
#include "race/objectmanager.h"
#include "race/pickupobject.h"
#include "race/usercarbehavior.h"

TEST(Pickups, GiveThirtyOncePerTenSecondsAndNothingToTheDead)
{
    RaceWorld world{headless::sceneManager()};
    Car* car = addBoxCar(world, "userCar1", new UserCarBehavior(), Ogre::Vector3(0, 2, 0));
    PickupObject* box = new PickupObject("AmmoBox", 0, 10.0f, 0.0f, 10.0f);
    ObjectManager::getSingletonPtr()->add(box);

    // One contact record between the car's chassis and the box, in either order.
    auto touch = [&](bool carFirst) {
        PhysicsEventArgs record;
        record.nodeA = carFirst ? car->getChassisNode() : box->getNode();
        record.nodeB = carFirst ? box->getNode() : car->getChassisNode();
        box->handleEvent(world.getPhysics(), &record);
    };

    struct Row { unsigned long waitMs; bool carFirst; int ammo; bool available; };
    const Row rows[] = {
        { 0,    true,  30, false },   // first touch gives 30 and hides the box
        { 0,    false, 30, false },   // more records of the same touch give nothing
        { 9000, true,  30, false },   // still hidden after nine seconds
        { 1000, false, 60, false },   // back after ten: gives 30 more
    };
    for (const Row& row : rows)
    {
        if (row.waitMs)
            box->update(row.waitMs);
        touch(row.carFirst);
        EXPECT_EQ(row.ammo, car->getAmmo()) << "after waiting " << row.waitMs << " ms";
        EXPECT_EQ(row.available, box->isAvailable());
    }

    // A record from another publisher is not the box's business.
    box->update(10000);
    ASSERT_TRUE(box->isAvailable());
    Publisher stranger;
    PhysicsEventArgs record;
    record.nodeA = car->getChassisNode();
    record.nodeB = box->getNode();
    box->handleEvent(&stranger, &record);
    EXPECT_TRUE(box->isAvailable());
    EXPECT_EQ(60, car->getAmmo());

    // Ten shots kill the car, which drops its ammunition; touching the box
    // while dead uses it up and gives nothing.
    for (int i = 0; i < 10; ++i)
        car->message("TakeDamage_Bullet");
    ASSERT_LE(car->getHitPoints(), 0.0f);
    touch(true);
    EXPECT_FALSE(box->isAvailable());
    EXPECT_EQ(0, car->getAmmo());
}
