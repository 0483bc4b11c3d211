/*
 * Turns race records into display text: clock strings, the gates line, the finishing table, the
 * wreck recap and the side-by-side stats. Each function formats a RaceLedger or a finisher list
 * into strings or into name/value Rows for a panel to show. clockText is the time format the
 * others build on. recap keeps only the current life's damage, and gateTimes drops gate passes
 * made after the finish.
 */
#include "racescreen/combatsummary.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <map>

#include "race/raceledger.h"
#include "race/racestandings.h"

namespace
{
    const char* const COMPUTER_CAR = "aiCar1";
    const int         SPEEDS_SHOWN = 4;   // wall strikes listed by speed in the recap

    // Formats one double through a printf pattern into a 64-byte buffer; snprintf truncates
    // anything longer.
    std::string format(const char* pattern, double value)
    {
        char text[64];
        std::snprintf(text, sizeof text, pattern, value);
        return text;
    }

    std::string hitPointsText(float hitPoints)
    {
        return format("%.0f HP", hitPoints);
    }

    // Pairs a count with the right noun, e.g. 1 gives "1 hit" and 3 gives "3 hits"; zero takes the
    // plural.
    std::string plural(int count, const char* one, const char* many)
    {
        return std::to_string(count) + " " + (count == 1 ? one : many);
    }
}

std::string CombatSummary::clockText(float seconds)
{
    // Negative times show as zero, never with a minus sign.
    if (seconds < 0.0f)
        seconds = 0.0f;
    // Rounds to hundredths once and then splits: 83.456 s gives 8346, so minutes 8346/6000 = 1,
    // seconds 83 % 60 = 23 and hundredths 46, shown as "1:23.46". Minutes are never wrapped into
    // hours.
    const long hundredths = std::lround(seconds * 100.0);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld.%02ld", hundredths / 6000, (hundredths / 100) % 60,
                  hundredths % 100);
    return text;
}

std::string CombatSummary::gatesText(int checkpointMask, int gateCount, float clock)
{
    // Counts only the low gateCount bits of the mask and ignores higher bits; a mask of 0b101 with
    // 3 gates gives "Gates 2/3".
    int passed = 0;
    for (int i = 0; i < gateCount; ++i)
        if (checkpointMask & (1 << i))
            ++passed;
    return "Gates " + std::to_string(passed) + "/" + std::to_string(gateCount) + "   Time " + clockText(clock);
}

std::string CombatSummary::carTitle(const std::string& carName, const std::string& playerName)
{
    // The player's own car is checked first, then the computer car, then the raw name; an empty
    // name reads as unknown.
    if (carName == playerName)
        return "your car";
    if (carName == COMPUTER_CAR)
        return "the computer's car";
    return carName.empty() ? std::string("an unknown car") : carName;
}

CombatSummary::Rows CombatSummary::results(const std::vector<Finisher>& order, const std::string& playerName)
{
    Rows rows;
    int place = 0;
    for (const Finisher& car : order)
    {
        ++place;
        // Computer cars are numbered by what follows the "aiCar" prefix: "aiCar2" becomes
        // "Computer 2", and "aiCar1", already titled as the computer's car, becomes "Computer 1".
        std::string who = car.name == playerName ? std::string("You") : carTitle(car.name, playerName);
        if (who == "the computer's car")
            who = "Computer 1";
        else if (car.name.rfind("aiCar", 0) == 0)
            who = "Computer " + car.name.substr(5);
        // An unfinished car shows the lap it is on, capped at the last lap: with 3 laps, 2 done
        // gives "lap 3/3", and so does 3 done.
        const std::string time = car.finished ? clockText(car.finishTime)
                                              : "lap " + std::to_string(std::min(car.lapsDone + 1, car.lapCount)) +
                                                    "/" + std::to_string(car.lapCount);
        // Places follow the order given, so the list must arrive sorted; a best lap below zero
        // means none was set and shows as "-".
        rows.emplace_back(std::string(RaceStandings::ordinal(place)) + "  " + who,
                          time + "   best " + (car.bestLap < 0.0f ? std::string("-") : clockText(car.bestLap)) +
                              "   hits " + std::to_string(car.hits) + "   wrecks " + std::to_string(car.wrecks));
    }
    return rows;
}

CombatSummary::Recap CombatSummary::recap(const RaceLedger& ledger, const std::string& playerName)
{
    Recap result;
    // Only damage from the current life counts, so the recap describes the latest life and not
    // earlier ones.
    const int life = ledger.getLife();

    // std::map keeps the shooters sorted by name, so the Shots rows come out in that order.
    std::map<std::string, std::pair<int, float>> shots;   // source -> hits, hit points
    std::vector<float> wallSpeeds;
    float wallHitPoints = 0.0f;
    int contacts = 0;
    float contactHitPoints = 0.0f;
    float overturned = 0.0f;
    for (const RaceLedger::Damage& d : ledger.getDamage())
    {
        if (d.life != life)
            continue;
        switch (d.cause)
        {
        case RaceLedger::DAMAGE_SHOT:
            shots[d.source].first += 1;
            shots[d.source].second += d.hitPoints;
            break;
        case RaceLedger::DAMAGE_WALL:
            wallSpeeds.push_back(d.mph);
            wallHitPoints += d.hitPoints;
            break;
        case RaceLedger::DAMAGE_CONTACT:
            ++contacts;
            contactHitPoints += d.hitPoints;
            break;
        case RaceLedger::DAMAGE_OVERTURNED:
            overturned += d.hitPoints;
            break;
        }
    }

    const RaceLedger::Wreck* wreck = nullptr;
    // The title uses the last wreck only if it belongs to this life; otherwise it stays a plain
    // "Wrecked".
    if (!ledger.getWrecks().empty() && ledger.getWrecks().back().life == life)
        wreck = &ledger.getWrecks().back();
    // A wall wreck quotes the speed of the last wall strike recorded in this life, if there is
    // one.
    if (!wreck)
        result.title = "Wrecked";
    else if (wreck->cause == RaceLedger::DAMAGE_SHOT)
        result.title = wreck->source == playerName ? std::string("Wrecked by your own shot")
                                                   : "Wrecked by " + carTitle(wreck->source, playerName);
    else if (wreck->cause == RaceLedger::DAMAGE_WALL)
        result.title = "Wrecked on the wall" +
                       (wallSpeeds.empty() ? std::string() : format(" at %.0f mph", wallSpeeds.back()));
    else if (wreck->cause == RaceLedger::DAMAGE_CONTACT)
        result.title = "Wrecked in a crash with " + carTitle(wreck->source, playerName);
    else
        result.title = "Wrecked: overturned";

    for (const auto& shot : shots)
    {
        std::string value = plural(shot.second.first, "hit", "hits");
        // The shooter is named only when more than one car landed hits in this life.
        if (shots.size() > 1)
            value += " by " + carTitle(shot.first, playerName);
        result.rows.emplace_back("Shots", value + ", " + hitPointsText(shot.second.second));
    }
    if (!wallSpeeds.empty())
    {
        // The speeds in the order of the strikes; of many, the last few.
        const size_t shown = std::min(wallSpeeds.size(), static_cast<size_t>(SPEEDS_SHOWN));
        // Six strikes give "6 strikes, the last at" followed by the speeds of strikes 3 to 6; with
        // four or fewer, every speed follows "at".
        std::string value = plural(static_cast<int>(wallSpeeds.size()), "strike", "strikes") +
                            (shown < wallSpeeds.size() ? ", the last at " : " at ");
        // Starts at the first speed shown; checking against the vector's end leaves no comma after
        // the last speed.
        for (size_t i = wallSpeeds.size() - shown; i < wallSpeeds.size(); ++i)
            value += format("%.0f", wallSpeeds[i]) + (i + 1 < wallSpeeds.size() ? ", " : "");
        result.rows.emplace_back("Walls", value + " mph, " + hitPointsText(wallHitPoints));
    }
    if (contacts > 0)
        result.rows.emplace_back("Contacts", std::to_string(contacts) + ", " + hitPointsText(contactHitPoints));
    // A row appears only for a cause that did harm, so recap.rows can be empty.
    if (overturned > 0.0f)
        result.rows.emplace_back("Overturned", hitPointsText(overturned));
    return result;
}

std::vector<float> CombatSummary::gateTimes(const RaceLedger& ledger, int gateCount)
{
    // Each gate starts at -1, meaning not passed, which stats shows as "-".
    std::vector<float> times(gateCount, -1.0f);
    const float finish = ledger.getFinishTime();
    for (const RaceLedger::Gate& gate : ledger.getGates())
    {
        // Out-of-range indices are dropped, as are passes after a recorded finish; a later pass of
        // the same gate overwrites an earlier one.
        if (gate.index < 0 || gate.index >= gateCount)
            continue;
        if (finish >= 0.0f && gate.time > finish)
            continue;
        times[gate.index] = gate.time;
    }
    return times;
}

CombatSummary::Rows CombatSummary::stats(const RaceLedger& player, const RaceLedger& computer, int gateCount)
{
    // pair joins two cells as "you / computer"; each applies one figure lambda to the player's
    // ledger and then the computer's.
    auto pair = [](const std::string& a, const std::string& b) { return a + "  /  " + b; };
    auto each = [&](auto figure) { return pair(figure(player), figure(computer)); };

    Rows rows;
    rows.emplace_back("Race stats", pair("You", "Computer"));
    rows.emplace_back("Race time", each([](const RaceLedger& l) {
        return l.getFinishTime() < 0.0f ? std::string("-") : clockText(l.getFinishTime()); }));
    // One row per gate follows the race time, so the panel gets gateCount + 9 rows in all.
    std::vector<float> times[2] = { gateTimes(player, gateCount), gateTimes(computer, gateCount) };
    for (int i = 0; i < gateCount; ++i)
    {
        std::string values[2];
        for (int c = 0; c < 2; ++c)
            values[c] = times[c][i] < 0.0f ? std::string("-") : clockText(times[c][i]);
        rows.emplace_back("Gate " + std::to_string(i + 1), pair(values[0], values[1]));
    }
    rows.emplace_back("Shots fired", each([](const RaceLedger& l) { return std::to_string(l.getShotsFired()); }));
    rows.emplace_back("Hits", each([](const RaceLedger& l) { return std::to_string(l.getHitCount()); }));
    // With no shots fired, accuracy is "-" instead of a division by zero; 3 hits from 4 shots
    // shows "75%".
    rows.emplace_back("Accuracy", each([](const RaceLedger& l) {
        return l.getShotsFired() == 0 ? std::string("-")
                                      : format("%.0f%%", 100.0 * l.getHitCount() / l.getShotsFired()); }));
    rows.emplace_back("Damage dealt", each([](const RaceLedger& l) { return hitPointsText(l.getDamageDealt()); }));
    rows.emplace_back("Damage taken", each([](const RaceLedger& l) { return hitPointsText(l.getDamageTaken()); }));
    // Wrecks and pickups count the whole race, not just one life.
    rows.emplace_back("Wrecks", each([](const RaceLedger& l) { return std::to_string(l.getWrecks().size()); }));
    rows.emplace_back("Pickups", each([](const RaceLedger& l) { return std::to_string(l.getPickups().size()); }));
    return rows;
}
