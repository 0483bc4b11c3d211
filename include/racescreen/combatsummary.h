// CombatSummary: the words and figures the race HUD shows from the cars'
// ledgers: the gates-and-clock line, the death recap of a wrecked car and
// the race stats when the race is decided. Text only, no widgets, so what a
// panel says can be checked against the ledger without a window.
#pragma once

#include <string>
#include <utility>
#include <vector>

class RaceLedger;

class CombatSummary
{
public:
    typedef std::vector<std::pair<std::string, std::string>> Rows;   // name, value

    struct Recap
    {
        std::string title;   // "Wrecked by the computer's car"
        Rows        rows;    // what took the hit points of the life that ended, by cause
    };

    // "1:23.45": minutes, seconds and hundredths of race time.
    static std::string clockText(float seconds);
    // "Gates 3/8   Time 1:23.45" from the gate mask, the track's number of
    // gates and the race clock.
    static std::string gatesText(int checkpointMask, int gateCount, float clock);
    // How the HUD names a car: "your car", "the computer's car", or its name.
    static std::string carTitle(const std::string& carName, const std::string& playerName);

    // What wrecked the car of `ledger` in its current life (the one that
    // ended with its newest wreck); the player's car is `playerName`.
    static Recap recap(const RaceLedger& ledger, const std::string& playerName);

    // The time at which each of the track's `gateCount` gates was last
    // passed before the finish (or at all, without a finish); negative for a
    // gate never passed.
    static std::vector<float> gateTimes(const RaceLedger& ledger, int gateCount);

    // One car of the field as the results list shows it.
    struct Finisher
    {
        std::string name;              // "userCar1", "aiCar1" ...
        bool        finished = false;
        float       finishTime = 0;    // race seconds, for a finished car
        int         lapsDone = 0;
        int         lapCount = 1;
        float       bestLap = -1;      // negative before the first lap
        int         hits = 0;          // shots of its own that hit
        int         wrecks = 0;
    };
    // The results list, one row per car in `order` (leader first): "1st  You"
    // against "1:23.45   best 0:41.20   hits 3   wrecks 0"; a car still
    // racing shows its lap instead of a total time.
    static Rows results(const std::vector<Finisher>& order, const std::string& playerName);

    // The race stats: one row per figure, values "player / computer".
    static Rows stats(const RaceLedger& player, const RaceLedger& computer, int gateCount);
};
