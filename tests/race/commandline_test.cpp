// The command line: what each kind of argument list does to the program
// before anything of the engine starts.
#include "program/commandline.h"
#include "race/tuning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    // Each case holds one argument list and what parsing it must produce.
    struct Case
    {
        std::vector<const char*> args;   // after the program name
        int         status;              // -1: the game runs
        const char* out;                 // expected in standard output ("" = must be empty)
        const char* err;                 // expected in standard error ("" = must be empty)
    };

    // The expected texts are matched as substrings. The cases show several rules: --seed and
    // --report need --headless; a seed must fit an unsigned 64-bit value, so the maximum is
    // accepted and one more is refused; --seconds must be a positive finite number; a replay
    // refuses --car and --seconds but accepts --report.
    const Case CASES[] = {
        {{},                      -1, "",                        ""},
        {{"--help"},               0, "--version",               ""},
        {{"-h"},                   0, "Usage: ravelin",          ""},
        {{"--version"},            0, "ravelin 1.",              ""},
        {{"--bogus"},              2, "",                        "--bogus"},
        {{"stray"},                2, "",                        "stray"},
        {{"--set", "shot_damage=20", "--set", "fire_cooldown=0.25"}, -1, "", ""},
        {{"--set", "shot_damage=500"}, 2, "",                    "shot_damage: 500 is outside 0 to 100"},
        {{"--set", "warp=1"},      2, "",                        "no tuning value is called 'warp'"},
        {{"--set"},                2, "",                        "--set"},
        {{"--headless", "--car", "car3", "--seconds", "30", "--seed", "9", "--quiet"}, -1, "", ""},
        {{"--headless", "--car", "car4"}, 2, "",                 "car4"},
        {{"--headless", "--seconds", "-5"}, 2, "",               "--seconds"},
        {{"--headless", "--seconds", "nan"}, 2, "",              "--seconds"},
        {{"--headless", "--seconds", "inf"}, 2, "",              "--seconds"},
        {{"--headless", "--seconds", "-inf"}, 2, "",             "--seconds"},
        {{"--headless", "--seconds", "0"}, 2, "",                "--seconds"},
        {{"--headless", "--seed", "-5"}, 2, "",                  "--seed"},
        {{"--headless", "--seed", "99999999999999999999999"}, 2, "", "--seed"},
        {{"--headless", "--seed", "18446744073709551616"}, 2, "", "--seed"},
        {{"--headless", "--seed", "1.5"}, 2, "",                 "--seed"},
        {{"--headless", "--seed", "18446744073709551615", "--seconds", "0.01"}, -1, "", ""},
        {{"--seed", "3"},          2, "",                        "--headless"},
        {{"--replay", "race.replay"}, -1, "",                    ""},
        {{"--replay", "race.replay", "--headless", "--quiet"}, -1, "", ""},
        {{"--replay"},             2, "",                        "--replay"},
        {{"--replay", "r.replay", "--headless", "--car", "car2"}, 2, "", "--car"},
        {{"--replay", "r.replay", "--headless", "--seconds", "5"}, 2, "", "--seconds"},
        {{"--replay", "r.replay", "--headless", "--report", "out.json"}, -1, "", ""},
        {{"--replay", "r.replay", "--report", "out.json"}, 2, "",  "--headless"},
    };
}

TEST(CommandLine, AnswersHelpVersionAndRefusesWhatItDoesNotKnow)
{
    for (const Case& c : CASES)
    {
        // The program name is put first, as argv[0], so each case's own arguments start at index
        // 1.
        std::vector<const char*> argv{"ravelin"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::ostringstream out, err;
        CommandLine commandLine;
        // An empty optional means the game goes on, and a value is the exit status. value_or(-1)
        // folds the empty case into the table's -1.
        std::optional<int> status = commandLine.parse(static_cast<int>(argv.size()), argv.data(), out, err);

        // The label joins the arguments for failure messages, or reads "(none)" when there are
        // none.
        std::string label = argv.size() > 1 ? "" : "(none)";
        for (size_t i = 1; i < argv.size(); ++i)
            label += (i > 1 ? " " : "") + std::string(argv[i]);
        EXPECT_EQ(status.value_or(-1), c.status) << label;
        // A non-empty expected text must appear somewhere in the stream, and an empty one demands
        // that the stream stay empty.
        if (*c.out)
            EXPECT_NE(out.str().find(c.out), std::string::npos) << label << ": " << out.str();
        else
            EXPECT_TRUE(out.str().empty()) << label << ": " << out.str();
        if (*c.err)
        {
            EXPECT_NE(err.str().find(c.err), std::string::npos) << label << ": " << err.str();
            // A bad option is one line, so a script or a player sees it whole.
            const std::string text = err.str();
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << label << ": " << text;
        }
        else
            EXPECT_TRUE(err.str().empty()) << label << ": " << err.str();
    }
    // The --set cases change the tuning values held by Tuning, so they are reset here to keep them
    // from reaching later tests.
    Tuning::reset();
}

TEST(CommandLine, HeadlessOptionsReachTheRunner)
{
    const char* argv[] = { "ravelin", "--headless", "--car", "car2", "--seconds", "42.5", "--seed", "77",
                           "--report", "out.json", "--quiet", "--peaceful" };
    std::ostringstream out, err;
    CommandLine commandLine;
    // The count 12 is the length of argv.
    ASSERT_FALSE(commandLine.parse(12, argv, out, err).has_value()) << err.str();
    ASSERT_TRUE(commandLine.isHeadless());
    const HeadlessOptions& o = commandLine.getHeadlessOptions();
    EXPECT_EQ("car2", o.car);
    EXPECT_DOUBLE_EQ(42.5, o.seconds);
    EXPECT_EQ(77u, o.seed);
    EXPECT_EQ("out.json", o.reportFile);
    EXPECT_TRUE(o.quiet);
    EXPECT_TRUE(o.peaceful);

    const char* plain[] = { "ravelin" };
    CommandLine game;
    // With the program name alone, the options keep their defaults: not headless, 600 seconds, not
    // peaceful, and no replay file.
    ASSERT_FALSE(game.parse(1, plain, out, err).has_value());
    EXPECT_FALSE(game.isHeadless());
    EXPECT_EQ(600.0, game.getHeadlessOptions().seconds);
    EXPECT_FALSE(game.getHeadlessOptions().peaceful);
    EXPECT_EQ("", game.getReplayFile());

    const char* replay[] = { "ravelin", "--replay", "replays/race.replay", "--headless" };
    CommandLine replayLine;
    ASSERT_FALSE(replayLine.parse(4, replay, out, err).has_value()) << err.str();
    EXPECT_TRUE(replayLine.isHeadless());
    EXPECT_EQ("replays/race.replay", replayLine.getReplayFile());
}

TEST(CommandLine, SetAppliesTuningValues)
{
    // --set is accepted both with its value as the next argument and joined by "=".
    const char* argv[] = { "ravelin", "--set", "shot_damage=20", "--set=pickup_respawn=3" };
    std::ostringstream out, err;
    CommandLine commandLine;
    EXPECT_FALSE(commandLine.parse(4, argv, out, err).has_value()) << err.str();
    EXPECT_FLOAT_EQ(20.0f, Tuning::get(Tuning::SHOT_DAMAGE));
    EXPECT_FLOAT_EQ(3.0f, Tuning::get(Tuning::PICKUP_RESPAWN));
    Tuning::reset();
}
