/*
 * Holds the fixed table of selectable player cars and the single computer car, and answers lookups
 * into it by index, by name or by scene file. Every returned pointer or reference points into
 * static storage, so it stays valid for the whole run.
 */
#include "race/carroster.h"

namespace
{
    const CarRosterEntry PLAYER_CARS[CarRoster::PLAYER_CAR_COUNT] =
    {
        { "car1", "duneCar_v2.scene", "Dune Buggy",      "car_1", "media/car/duneCar_v2.car", 4.13f, 4.08f, 137.5f },
        { "car2", "haloCar_v2.scene", "Halo Racer",      "car_2", "media/car/haloCar_v2.car", 3.76f, 3.78f, 114.6f },
        { "car3", "BrinCar_v2.scene", "Armoured Runner", "car_3", "media/car/BrinCar_v2.car", 4.62f, 3.44f, 125.0f },
    };
    const CarRosterEntry COMPUTER_CAR =
        { "computer", "Base_Car10_reduced2.scene", "Computer Car", "", "media/car/Base_Car10_reduced2.car",
          0.0f, 0.0f, 0.0f };   // not shown in car selection, not measured
}

const CarRosterEntry& CarRoster::player(int index)
{
    // Callers pass an index from 0 to PLAYER_CAR_COUNT - 1; the index is used as given.
    return PLAYER_CARS[index];
}

const CarRosterEntry& CarRoster::computer()
{
    return COMPUTER_CAR;
}

const CarRosterEntry* CarRoster::find(const std::string& name)
{
    for (const CarRosterEntry& car : PLAYER_CARS)
        if (name == car.name)
            return &car;
    return nullptr;
}

const CarRosterEntry* CarRoster::findByScene(const std::string& sceneFile)
{
    for (const CarRosterEntry& car : PLAYER_CARS)
        if (sceneFile == car.sceneFile)
            return &car;
    // Unlike find, a scene lookup also recognises the computer car once no player car matches.
    return sceneFile == COMPUTER_CAR.sceneFile ? &COMPUTER_CAR : nullptr;
}

std::vector<std::string> CarRoster::playerNames()
{
    std::vector<std::string> names;
    for (const CarRosterEntry& car : PLAYER_CARS)
        names.push_back(car.name);
    return names;
}
