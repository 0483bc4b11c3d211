/*
 * Follows the cars of a RaceWorld through a race and writes a JSON report of it at the end. The
 * constructor records each car's position and respawn count and takes a state-hash sample at
 * second 0. afterFrame, called once per simulated frame, adds up distance driven and top speed,
 * and takes one hash sample per new whole second. setRun supplies the car name, wall time and
 * winner, and toJson then combines the world, each car's ledger and these samples into one
 * indented document.
 */
#include "program/racereport.h"

#include "core/version.h"
#include "race/aicarbehavior.h"
#include "race/car.h"
#include "race/carroster.h"
#include "race/raceledger.h"
#include "race/racestandings.h"
#include "race/raceworld.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace
{
    using nlohmann::json;

    // Hashes as fixed-width hexadecimal: JSON numbers lose 64-bit integers
    // in many readers.
    std::string hex(std::uint64_t value)
    {
        // Sixteen digits plus the terminator; %016llx pads with zeros, so 255 becomes
        // "00000000000000ff".
        char text[17];
        std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(value));
        return text;
    }

    // Race seconds and places at a millisecond and a millimetre: enough for
    // every reader, and the report stays readable.
    double round3(double value)
    {
        // The cast truncates toward zero, so adding ±0.5 first rounds half away from zero: 12.3456
        // gives 12345.6 + 0.5 = 12346.1, truncated to 12346, which is 12.346.
        return static_cast<double>(static_cast<long long>(value * 1000.0 + (value < 0 ? -0.5 : 0.5))) / 1000.0;
    }

    // A world position as an [x, y, z] array, each coordinate rounded to three decimals.
    json place(const Ogre::Vector3& p)
    {
        return json::array({ round3(p.x), round3(p.y), round3(p.z) });
    }
}

RaceReport::RaceReport(const RaceWorld& world)
    : world(world), wallSeconds(0), winner(nullptr)
{
    // Watches keep the world's car order, which is also the order of the report's "cars" array and
    // of the indices used in toJson.
    for (const Car* car : world.getCars())
    {
        Watch watch;
        watch.car = car;
        watch.last = car->getWorldPosition();
        watch.respawns = car->getRespawnCount();
        cars.push_back(watch);
    }
    // The seed sample at second 0 also serves as the baseline for the whole-second test in
    // afterFrame.
    samples.push_back({ 0.0, world.stateHash() });
}

// Distance is the sum of straight-line hops between consecutive frames, so it depends on
// afterFrame running after every frame.
void RaceReport::afterFrame()
{
    for (Watch& watch : cars)
    {
        const Ogre::Vector3 now = watch.car->getWorldPosition();
        // A respawn moves the car without driving it.
        if (watch.car->getRespawnCount() == watch.respawns)
            watch.distance += now.distance(watch.last);
        // The count is refreshed on every frame, so only the frame in which a respawn happened is
        // left out of the distance.
        watch.respawns = watch.car->getRespawnCount();
        watch.last = now;
        if (watch.car->speed > watch.topSpeed)
            watch.topSpeed = watch.car->speed;
    }
    // Compares whole seconds with the last sample's second. If the last sample is at 3 and a frame
    // ends at 5200 ms, one sample is added for second 5, and second 4 gets none.
    const unsigned long long ms = world.getElapsedMs();
    const unsigned long long second = ms / 1000;
    if (second > static_cast<unsigned long long>(samples.back().second))
        samples.push_back({ static_cast<double>(second), world.stateHash() });
}

// Without this call, toJson reports a wall time of 0, a speedup of 0 and a null winner.
void RaceReport::setRun(const std::string& name, double wall, const Car* winningCar)
{
    carName = name;
    wallSeconds = wall;
    winner = winningCar;
}

// Linear search over the watches; it returns null for a car that was not in the world when the
// report was built.
const RaceReport::Watch* RaceReport::find(const Car* car) const
{
    for (const Watch& watch : cars)
        if (watch.car == car)
            return &watch;
    return nullptr;
}

// Returns 0 for a car with no watch; getTopSpeed behaves the same way.
double RaceReport::getDistance(const Car* car) const
{
    const Watch* watch = find(car);
    return watch ? watch->distance : 0.0;
}

double RaceReport::getTopSpeed(const Car* car) const
{
    const Watch* watch = find(car);
    return watch ? watch->topSpeed : 0.0;
}

// Ranking is left to RaceStandings::order, which is given only the watched cars.
std::vector<const Car*> RaceReport::getOrder() const
{
    std::vector<const Car*> all;
    for (const Watch& watch : cars)
        all.push_back(watch.car);
    return RaceStandings::order(all);
}

std::string RaceReport::toJson() const
{
    const double simulated = world.getElapsedMs() / 1000.0;
    json report;
    report["format"] = FORMAT_VERSION;
    report["program"] = std::string("ravelin ") + Version::NUMBER;
    report["seed"] = world.getSeed();
    // With no circuit, the stage name falls back to "Track2".
    report["stage"] = world.getCircuit() ? world.getCircuit()->name : std::string("Track2");
    report["simulated_seconds"] = round3(simulated);
    report["frames"] = world.getFrameCount();
    report["wall_seconds"] = wallSeconds;
    // The guard keeps a zero wall time from dividing; 30 simulated seconds in 10 wall seconds
    // gives 3.
    report["speedup"] = wallSeconds > 0 ? simulated / wallSeconds : 0.0;
    report["winner"] = winner ? json(winner->getName()) : json(nullptr);
    const RaceSetup& setup = world.getSetup();
    report["setup"] = { { "circuit", setup.circuit }, { "opponents", setup.opponents }, { "laps", setup.laps },
                        { "difficulty", RaceSetup::difficultyName(setup.difficulty) } };
    const std::vector<const Car*> order = getOrder();
    json orderOut = json::array();
    for (const Car* car : order)
        orderOut.push_back(car->getName());
    report["order"] = orderOut;

    json carsOut = json::array();
    for (const Watch& watch : cars)
    {
        const Car* car = watch.car;
        const RaceLedger& ledger = car->getLedger();
        json c;
        c["name"] = car->getName();
        c["driver"] = "computer";
        // A car whose behaviour is not an AICarBehavior gets a null level and aggressive false;
        // "driver" is "computer" for every car.
        const AICarBehavior* driver = dynamic_cast<const AICarBehavior*>(car->getBehavior());
        c["level"] = driver ? json(RaceSetup::difficultyName(driver->getProfile().level)) : json(nullptr);
        c["aggressive"] = driver && driver->getProfile().aggressive;
        // The index is the pointer difference from the first watch, because the loop gives
        // references into the vector.
        const int number = static_cast<int>(&watch - &cars.front());   // 0 the player's, n aiCarN
        const std::string scene = number == 0 ? RaceWorld::carSceneFile(carName) : RaceWorld::opponentSceneFile(number);
        const CarRosterEntry* model = CarRoster::findByScene(scene);
        // The first car uses carName, other cars use the roster name for their scene, and the
        // fallback is "computer" when the roster has no entry for that scene.
        c["model"] = number == 0 ? carName : model ? model->name : "computer";
        c["scene"] = scene;
        // Place is the 1-based position in the order; a car missing from the order would get
        // order.size() + 1.
        c["place"] = static_cast<int>(std::find(order.begin(), order.end(), car) - order.begin()) + 1;
        c["finished"] = car->isFinished();
        // A negative finish time is written as null; best_lap below follows the same rule.
        c["finish_time"] = ledger.getFinishTime() >= 0 ? json(round3(ledger.getFinishTime())) : json(nullptr);
        c["laps"] = car->getLapsDone();
        json laps = json::array();
        for (float lap : ledger.getLapTimes())
            laps.push_back(round3(lap));
        c["lap_times"] = laps;
        c["best_lap"] = ledger.getBestLap() >= 0 ? json(round3(ledger.getBestLap())) : json(nullptr);
        c["distance"] = round3(watch.distance);
        c["top_speed"] = round3(watch.topSpeed);
        c["top_speed_mph"] = round3(watch.topSpeed * Car::MPH_PER_UNIT);
        c["hit_points"] = car->getHitPoints();
        c["ammo"] = car->getAmmo();

        json gates = json::array();
        for (const RaceLedger::Gate& gate : ledger.getGates())
            gates.push_back({ { "gate", gate.index }, { "time", round3(gate.time) }, { "life", gate.life } });
        c["gates"] = gates;

        json hits = json::array();
        for (const RaceLedger::Hit& hit : ledger.getHits())
            hits.push_back({ { "time", round3(hit.time) }, { "target", hit.target }, { "hit_points", hit.hitPoints } });
        c["shots_fired"] = ledger.getShotsFired();
        c["hits"] = ledger.getHitCount();
        // Null when no shots were fired; 3 hits from 8 shots gives 0.375.
        c["accuracy"] = ledger.getShotsFired() > 0
            ? json(round3(static_cast<double>(ledger.getHitCount()) / ledger.getShotsFired())) : json(nullptr);
        c["damage_dealt"] = ledger.getDamageDealt();
        c["damage_taken"] = ledger.getDamageTaken();
        c["hit_list"] = hits;

        json shots = json::array(), walls = json::array(), contacts = json::array(), overturned = json::array();
        // Each damage entry goes into the list for its cause; an entry whose cause matches none of
        // the four cases goes into no list.
        for (const RaceLedger::Damage& d : ledger.getDamage())
            switch (d.cause)
            {
            case RaceLedger::DAMAGE_SHOT:
                shots.push_back({ { "time", round3(d.time) }, { "by", d.source }, { "hit_points", d.hitPoints } });
                break;
            case RaceLedger::DAMAGE_WALL:
                walls.push_back({ { "time", round3(d.time) }, { "mph", round3(d.mph) }, { "hit_points", d.hitPoints } });
                break;
            case RaceLedger::DAMAGE_CONTACT:
                contacts.push_back({ { "time", round3(d.time) }, { "until", round3(d.endTime) }, { "with", d.source } });
                break;
            case RaceLedger::DAMAGE_OVERTURNED:
                overturned.push_back({ { "time", round3(d.time) }, { "hit_points", d.hitPoints } });
                break;
            }
        // Totals come from the ledger and not from the lists; contacts report a count, while the
        // other causes report hit points.
        c["damage"] = {
            { "total", ledger.getDamageTaken() },
            { "shots", { { "hit_points", ledger.getDamageTaken(RaceLedger::DAMAGE_SHOT) }, { "list", shots } } },
            { "walls", { { "hit_points", ledger.getDamageTaken(RaceLedger::DAMAGE_WALL) }, { "list", walls } } },
            { "contacts", { { "count", ledger.countDamage(RaceLedger::DAMAGE_CONTACT) }, { "list", contacts } } },
            { "overturned", { { "hit_points", ledger.getDamageTaken(RaceLedger::DAMAGE_OVERTURNED) }, { "list", overturned } } },
        };

        // Wrecks, respawns and pickups each carry a rounded position from place().
        json wrecks = json::array();
        for (const RaceLedger::Wreck& w : ledger.getWrecks())
            wrecks.push_back({ { "time", round3(w.time) }, { "place", place(w.place) },
                               { "cause", RaceLedger::causeName(w.cause) }, { "by", w.source } });
        c["wrecks"] = wrecks;
        json respawns = json::array();
        for (const RaceLedger::Respawn& r : ledger.getRespawns())
            respawns.push_back({ { "time", round3(r.time) }, { "place", place(r.place) },
                                 { "cause", RaceLedger::causeName(r.cause) } });
        c["respawns"] = respawns;
        json pickups = json::array();
        for (const RaceLedger::Pickup& p : ledger.getPickups())
            pickups.push_back({ { "time", round3(p.time) }, { "place", place(p.place) }, { "ammo", p.ammo } });
        c["pickups"] = pickups;
        carsOut.push_back(c);
    }
    report["cars"] = carsOut;

    json hashes = json::array();
    // The per-second samples use hexadecimal hashes with the same formatting as final_hash.
    for (const Sample& sample : samples)
        hashes.push_back({ { "second", sample.second }, { "hash", hex(sample.hash) } });
    report["hashes"] = hashes;
    // The final hash is taken when this is called, so it can be later than the last whole-second
    // sample.
    report["final_hash"] = hex(world.stateHash());
    // Indents by two spaces and ends with a newline.
    return report.dump(2) + "\n";
}
