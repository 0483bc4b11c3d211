// CarRoster: the game's cars in one table. The three the player chooses
// from ("car1" ... "car3", in car selection's order) and the computer's car,
// each with its scene file in the "Car" group, the name car selection shows,
// its picture, its own properties file (read after "test.car"; a value it
// names replaces the shared one) and its measured figures, which car
// selection shows as bars.
// The race world, car selection, the command line, the replay reader and the
// tests all take their cars from here. The table is constant data; nothing
// is owned.
#pragma once

#include <string>
#include <vector>

struct CarRosterEntry
{
    const char* name;            // "car1" ... "car3"; "computer" for the computer's car
    const char* sceneFile;       // car scene file in the "Car" group
    const char* displayName;     // shown in car selection
    const char* picture;         // menu item, picture element and material; the texture adds ".jpg"
    const char* propertiesFile;  // the car's own properties, relative to the game directory
    // What the car does, measured headless on the real physics (the
    // driving tests hold these figures; car selection draws its bars from
    // them): seconds from standing to 60 mph on open ground, seconds to turn
    // round from 40 mph (A held, off the throttle), and miles per hour at
    // the end of Track3's start straight on W.
    float       zeroToSixty;
    float       uTurn;
    float       straightMph;
};

class CarRoster
{
public:
    static const int PLAYER_CAR_COUNT = 3;

    // The player's cars by selection index (0 ... 2).
    static const CarRosterEntry& player(int index);
    // The computer's car.
    static const CarRosterEntry& computer();
    // The player's car called `name` ("car1" ... "car3"); null for any other.
    static const CarRosterEntry* find(const std::string& name);
    // Any car of the roster by its scene file; null for a scene it does not hold.
    static const CarRosterEntry* findByScene(const std::string& sceneFile);
    // "car1" ... "car3", in order.
    static std::vector<std::string> playerNames();
};
