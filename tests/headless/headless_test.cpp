// The headless race as a player or a script meets it: the real program run
// with --headless, its exit status, its one summary line and its report.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "gamedirectory.h"
#include "gamerun.h"
#include "race/circuitcatalog.h"
#include "race/tuning.h"
#include "scratchdir.h"

namespace
{
    // A path in the program's scratch folder, which goes when the program ends.
    std::string scratch(const std::string& name)
    {
        static const ScratchDir folder("ravelin_headless_");
        return folder.path() + "/" + name;
    }
}

TEST(HeadlessRace, FinishedRaceReportAgreesWithTheRace)
{
    const std::string report = scratch("report.json");
    const std::string err = scratch("err.txt");
    // The halo racer's race at seed 7: the computer's car picks up
    // ammunition and fires at it (the last check needs a race with shots).
    const GameRun run = runGame("--headless --car car2 --seed 7 --report '" + report + "'", err);
    ASSERT_EQ(0, run.status) << run.out << readFile(err);
    EXPECT_EQ(1, std::count(run.out.begin(), run.out.end(), '\n')) << run.out;
    EXPECT_NE(std::string::npos, run.out.find(" won at ")) << run.out;
    EXPECT_EQ("", readFile(err));

    const nlohmann::json r = nlohmann::json::parse(readFile(report));   // throws (fails) on bad JSON
    std::remove(report.c_str());
    std::remove(err.c_str());
    EXPECT_EQ(1, r["format"]);
    EXPECT_EQ(7u, r["seed"]);
    ASSERT_FALSE(r["winner"].is_null());
    ASSERT_EQ(2u, r["cars"].size());

    const double simulated = r["simulated_seconds"];
    EXPECT_GT(simulated, 0.0);
    EXPECT_LT(simulated, 600.0);
    // A hash at every simulated second from 0, and one at the end.
    EXPECT_EQ(static_cast<size_t>(simulated) + 1, r["hashes"].size());
    EXPECT_EQ(16u, r["final_hash"].get<std::string>().size());
    // The summary line names the same final hash.
    EXPECT_NE(std::string::npos, run.out.find(r["final_hash"].get<std::string>())) << run.out;

    const float shotDamage = Tuning::get(Tuning::SHOT_DAMAGE);
    for (size_t i = 0; i < 2; ++i)
    {
        const nlohmann::json& car = r["cars"][i];
        const nlohmann::json& other = r["cars"][1 - i];
        SCOPED_TRACE(car["name"].get<std::string>());
        // Every hit of this car's shots is a loss of the hit car's hit
        // points to a shot by this car (a car driving into its own shot
        // hits itself).
        for (const nlohmann::json& target : { car, other })
        {
            int hits = 0;
            for (const nlohmann::json& hit : car["hit_list"])
                hits += hit["target"] == target["name"] ? 1 : 0;
            double shotLoss = 0;
            for (const nlohmann::json& shot : target["damage"]["shots"]["list"])
                shotLoss += shot["by"] == car["name"] ? shot["hit_points"].get<double>() : 0.0;
            EXPECT_EQ(hits, static_cast<int>(shotLoss / shotDamage + 0.5)) << target["name"];
        }
        EXPECT_EQ(car["hits"].get<int>(), static_cast<int>(car["hit_list"].size()));
        EXPECT_LE(car["hits"].get<int>(), car["shots_fired"].get<int>());
        EXPECT_GE(car["distance"].get<double>(), 0.0);

        if (car["name"] == r["winner"])
        {
            EXPECT_TRUE(car["finished"].get<bool>());
            ASSERT_TRUE(car["finish_time"].is_number());
            // The winner passed the eight gates in its last life, by the finish.
            const int lastLife = car["respawns"].size() > 0 ? car["gates"].back()["life"].get<int>() : 0;
            std::set<int> gates;
            for (const nlohmann::json& gate : car["gates"])
                if (gate["life"] == lastLife)
                {
                    gates.insert(gate["gate"].get<int>());
                    EXPECT_LE(gate["time"].get<double>(), car["finish_time"].get<double>() + 1e-6);
                }
            EXPECT_EQ(8u, gates.size());
            EXPECT_GT(car["distance"].get<double>(), 500.0);   // a lap of Track3 is longer
        }
        else
            EXPECT_FALSE(car["finished"].get<bool>());
    }
    // Both cars took part in the fight.
    EXPECT_GT(r["cars"][0]["shots_fired"].get<int>() + r["cars"][1]["shots_fired"].get<int>(), 0);
}

// Six cars, three laps: the race ends when the player's car (driven by the
// computer's driver here) has done its laps or every computer car has; the
// report lists every car, the finished ones first in the order of their
// finish times, then the others by their place on the road.
TEST(HeadlessRace, FieldOfSixOverThreeLapsIsReportedInFinishingOrder)
{
    const std::string report = scratch("field.json");
    const std::string err = scratch("err_field.txt");
    const GameRun run = runGame("--headless --opponents 5 --laps 3 --difficulty hard --seed 2 --report '" +
                                report + "'", err);
    ASSERT_EQ(0, run.status) << run.out << readFile(err);
    EXPECT_NE(std::string::npos, run.out.find("Track3, 5 opponents, 3 laps, Hard")) << run.out;
    const nlohmann::json r = nlohmann::json::parse(readFile(report));
    std::remove(report.c_str());
    std::remove(err.c_str());

    EXPECT_EQ(5, r["setup"]["opponents"]);
    EXPECT_EQ(3, r["setup"]["laps"]);
    EXPECT_EQ("Hard", r["setup"]["difficulty"]);
    ASSERT_EQ(6u, r["cars"].size());
    ASSERT_EQ(6u, r["order"].size());
    std::set<std::string> names, models;
    std::map<std::string, nlohmann::json> byName;
    for (const nlohmann::json& car : r["cars"])
    {
        names.insert(car["name"].get<std::string>());
        models.insert(car["scene"].get<std::string>());
        byName[car["name"]] = car;
    }
    EXPECT_EQ((std::set<std::string>{ "userCar1", "aiCar1", "aiCar2", "aiCar3", "aiCar4", "aiCar5" }), names);
    EXPECT_EQ(4u, models.size());   // the four models; the fifth opponent repeats the first's

    EXPECT_EQ(r["winner"], r["order"][0]);
    bool userFinished = false;
    int finishedCars = 0;
    double lastFinish = 0;
    bool racingSeen = false;
    for (size_t place = 0; place < 6; ++place)
    {
        const nlohmann::json& car = byName[r["order"][place].get<std::string>()];
        SCOPED_TRACE(car["name"].get<std::string>());
        EXPECT_EQ(static_cast<int>(place) + 1, car["place"].get<int>());
        if (car["finished"].get<bool>())
        {
            EXPECT_FALSE(racingSeen) << "a finished car behind one still racing";
            const double finish = car["finish_time"];
            EXPECT_GE(finish, lastFinish);
            lastFinish = finish;
            ++finishedCars;
            userFinished = userFinished || car["name"] == "userCar1";
            // Three laps, each a lap of Track3, adding up to the finish time.
            ASSERT_EQ(3u, car["lap_times"].size());
            EXPECT_EQ(3, car["laps"].get<int>());
            double total = 0;
            for (const nlohmann::json& lap : car["lap_times"])
            {
                EXPECT_GT(lap.get<double>(), 30.0);
                total += lap.get<double>();
            }
            EXPECT_NEAR(finish, total, 0.01);
            EXPECT_NEAR(car["best_lap"].get<double>(), *std::min_element(car["lap_times"].begin(), car["lap_times"].end()), 1e-9);
        }
        else
        {
            racingSeen = true;
            EXPECT_LT(car["laps"].get<int>(), 3);
        }
    }
    // The race stopped at its result: the player's finish, or the last computer car's.
    EXPECT_TRUE(userFinished || finishedCars == 5) << finishedCars;
    EXPECT_GE(finishedCars, 1);
}

// Every driver of a headless race attacks: each car of a field of three
// fires and hits over two laps, and the report gives each driver's level and fight. With --peaceful
// nobody starts a fight, so nobody fires at all.
TEST(HeadlessRace, EveryDriverFightsUnlessPeaceful)
{
    const struct { const char* options; bool fights; } rows[] = {
        { "--opponents 2 --laps 2 --seed 10", true },
        { "--opponents 2 --laps 2 --seed 10 --peaceful", false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.options);
        const std::string report = scratch("fight.json");
        const std::string err = scratch("err_fight.txt");
        const GameRun run = runGame(std::string("--headless --quiet ") + row.options + " --report '" + report + "'", err);
        ASSERT_EQ(0, run.status) << readFile(err);
        const nlohmann::json r = nlohmann::json::parse(readFile(report));
        std::remove(report.c_str());
        std::remove(err.c_str());
        ASSERT_EQ(3u, r["cars"].size());
        for (const nlohmann::json& car : r["cars"])
        {
            SCOPED_TRACE(car["name"].get<std::string>());
            // The player's stand-in drives at Normal, the field at the race's level.
            EXPECT_EQ(car["name"] == "userCar1" ? "Normal" : r["setup"]["difficulty"], car["level"]);
            EXPECT_EQ(row.fights, car["aggressive"].get<bool>());
            if (row.fights)
            {
                ASSERT_GT(car["shots_fired"].get<int>(), 0);
                EXPECT_GT(car["hits"].get<int>(), 0);
                EXPECT_GT(car["damage_dealt"].get<double>(), 0.0);
                EXPECT_NEAR(car["hits"].get<double>() / car["shots_fired"].get<double>(),
                            car["accuracy"].get<double>(), 0.001);
            }
            else
            {
                EXPECT_EQ(0, car["shots_fired"].get<int>());
                EXPECT_TRUE(car["accuracy"].is_null());
                EXPECT_EQ(0.0, car["damage"]["shots"]["hit_points"].get<double>());
            }
            EXPECT_EQ(car["damage"]["total"], car["damage_taken"]);
        }
    }
}

TEST(HeadlessRace, TimeLimitEndsTheRaceWithStatusThree)
{
    const std::string err = scratch("err_timeout.txt");
    const GameRun run = runGame("--headless --seconds 2", err);
    EXPECT_EQ(3, run.status) << run.out << readFile(err);
    EXPECT_NE(std::string::npos, run.out.find("time ran out at 2.00 s")) << run.out;
    const GameRun quiet = runGame("--headless --seconds 1 --quiet", err);
    EXPECT_EQ(3, quiet.status);
    EXPECT_EQ("", quiet.out);
    std::remove(err.c_str());
}

TEST(HeadlessRace, BadOptionsAreRefusedWithOneLineAndStatusTwo)
{
    const struct { const char* arguments; const char* reason; } rows[] = {
        { "--headless --car car9",  "car9" },
        { "--headless --seconds 0", "--seconds" },
        { "--headless --seed many", "--seed" },
        { "--car car2",             "--headless" },   // a race option without the race
        { "--headless --report",    "--report" },
        { "--headless --opponents 6", "--opponents" },
        { "--headless --laps 0",    "--laps" },
        { "--headless --difficulty brutal", "--difficulty" },
        { "--laps 2",               "--headless" },
        { "--replay race.replay --headless --opponents 3", "--opponents" },   // the file holds the setup
        { "--peaceful",             "--headless" },
        { "--headless --stage Nowhere", "no circuit is called \"Nowhere\"" },
        { "--stage Track3",         "--headless" },
    };
    const std::string err = scratch("err_bad.txt");
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.arguments);
        const GameRun run = runGame(row.arguments, err);
        EXPECT_EQ(2, run.status);
        EXPECT_EQ("", run.out);
        const std::string text = readFile(err);
        EXPECT_EQ(1, std::count(text.begin(), text.end(), '\n')) << text;
        EXPECT_NE(std::string::npos, text.find(row.reason)) << text;
    }
    std::remove(err.c_str());
}

TEST(HeadlessRace, ReportFileThatCannotBeWrittenFailsTheRun)
{
    const std::string err = scratch("err_report.txt");
    const GameRun run = runGame("--headless --seconds 1 --quiet --report /nonexistent/dir/report.json", err);
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, readFile(err).find("cannot write the report")) << readFile(err);
    std::remove(err.c_str());
}

// Track or car files that cannot make a race end the headless race before
// it starts: one line naming the file and why, status 1, no summary.
TEST(HeadlessRace, FilesThatCannotRaceAreRefusedWithOneLineAndStatusOne)
{
    const std::string realTrack = readFile(std::string(RAVELIN_GAME_DIR) + "/Track3.track");
    ASSERT_FALSE(realTrack.empty());
    const std::string body = readFile(std::string(RAVELIN_GAME_DIR) + "/media/car/duneCar_v2_body.mesh");
    ASSERT_FALSE(body.empty());
    const struct { const char* file; std::string text; const char* reason; } rows[] = {
        // The player's car (car1) with its body mesh cut in half.
        { "media/car/duneCar_v2_body.mesh", body.substr(0, body.size() / 2),
          "duneCar_v2.scene: duneCar_v2_body.mesh is damaged (no usable bounds)" },
        { "Track3.track",       "",                          "Track3.track: 0 waypoints" },
        { "Track3.track",       "wp nan nan nan\n" + realTrack, "Track3.track: the waypoint on line 1 is not a usable" },
        { "Track3.track",       "wp 1 0 2\nwidth 5\n",       "Track3.track: 1 waypoint " },
        { "Track3.track",       "wp 1 0 2\nwp 1 0 2\nwidth 5\n", "Track3.track: every waypoint stands on the same point" },
        { "Track3.chklocation", "",                          "Track3.chklocation: 0 gates" },
        { "Track3.chklocation", "index 12\nindex 26\nindex 39\nindex 53\nindex 66\nindex 80\nindex 93\n",
          "Track3.chklocation: 7 gates" },
        { "Track3.chklocation", "index 12\nindex 26\nindex 39\nindex 53\nindex 66\nindex 80\nindex 93\nindex 500\n",
          "Track3.chklocation: gate 7 names waypoint 500" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.file) + ": " + row.reason);
        GameDirectory directory;
        // A file in a linked media folder is changed in a copy of the folder.
        const std::filesystem::path folder = std::filesystem::path(row.file).parent_path();
        if (!folder.empty() && std::filesystem::is_symlink(folder))
        {
            const std::filesystem::path target = std::filesystem::read_symlink(folder);
            std::filesystem::remove(folder);
            std::filesystem::copy(target, folder, std::filesystem::copy_options::recursive);
        }
        std::filesystem::remove(row.file);
        std::ofstream(row.file, std::ios::binary) << row.text;
        const std::string err = directory.path() + "/err.txt";
        const GameRun run = runGameIn(directory.path(), "--headless --car car1 --seconds 5", err);
        EXPECT_EQ(1, run.status) << run.out;
        EXPECT_EQ("", run.out);
        const std::string text = readFile(err);
        EXPECT_EQ(1, std::count(text.begin(), text.end(), '\n')) << text;
        EXPECT_NE(std::string::npos, text.find(std::string("ravelin: cannot race: ") + row.reason)) << text;
        EXPECT_NE(std::string::npos, directory.read("config/headless.log").find(row.reason));
    }
}

// Every circuit of the game, as many as data/circuits describes, races
// headless to a finish on its own track files, and the report names it.
TEST(HeadlessRace, EveryCircuitRacesToAFinish)
{
    CircuitCatalog catalog;
    catalog.load(RAVELIN_GAME_DIR);
    const std::string report = scratch("circuit.json");
    const std::string err = scratch("err_circuit.txt");
    for (const std::string& name : catalog.names())
    {
        SCOPED_TRACE(name);
        const GameRun run = runGame("--headless --stage " + name + " --seed 1 --report '" + report + "'", err);
        ASSERT_EQ(0, run.status) << run.out << readFile(err);
        const nlohmann::json r = nlohmann::json::parse(readFile(report));
        EXPECT_EQ(r["stage"], name);
        EXPECT_EQ(r["setup"]["circuit"], name);
        EXPECT_FALSE(r["winner"].is_null());
    }
    std::remove(report.c_str());
    std::remove(err.c_str());
}

// A circuit whose description is broken is refused by name with the file,
// the line and why, in one line; the game's other circuits still race.
TEST(HeadlessRace, BrokenCircuitIsRefusedAndTheOthersRace)
{
    GameDirectory directory;
    std::ofstream(directory.path() + "/data/circuits/Broken.json", std::ios::binary) << "{ \"name\": ";
    const std::string err = directory.path() + "/err.txt";
    const GameRun refused = runGameIn(directory.path(), "--headless --stage Broken --seconds 5", err);
    EXPECT_EQ(2, refused.status) << refused.out;
    EXPECT_EQ("", refused.out);
    const std::string text = readFile(err);
    EXPECT_EQ(1, std::count(text.begin(), text.end(), '\n')) << text;
    EXPECT_NE(std::string::npos, text.find("ravelin: cannot race: the circuit \"Broken\" cannot race: ")) << text;
    EXPECT_NE(std::string::npos, text.find("data/circuits/Broken.json:")) << text;

    const GameRun others = runGameIn(directory.path(), "--headless --seconds 1 --quiet", err);
    EXPECT_EQ(3, others.status) << readFile(err);   // Track3 raced until the time ran out
}

// A replay that cannot be used ends the program at once, window or not:
// one line naming the file and the reason, status 2, nothing else.
TEST(HeadlessReplay, BadFileIsRefusedWithOneLineAndStatusTwo)
{
    const std::string garbage = scratch("garbage.replay");
    std::ofstream(garbage, std::ios::binary) << "RVREPLAY\x07";
    const struct { std::string arguments; const char* reason; } rows[] = {
        { "--replay /nonexistent/race.replay --headless", "cannot be opened" },
        { "--replay '" + garbage + "' --headless",        "truncated" },
        { "--replay '" + garbage + "'",                   "truncated" },   // before any window
        { "--replay race.replay --headless --seed 4",     "--seed" },      // the file holds the seed
    };
    const std::string err = scratch("err_replay.txt");
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.arguments);
        const GameRun run = runGame(row.arguments, err);
        EXPECT_EQ(2, run.status);
        EXPECT_EQ("", run.out);
        const std::string text = readFile(err);
        EXPECT_EQ(1, std::count(text.begin(), text.end(), '\n')) << text;
        EXPECT_NE(std::string::npos, text.find(row.reason)) << text;
    }
    std::remove(garbage.c_str());
    std::remove(err.c_str());
}
