// Circuit descriptions: every shipped one reads, and a damaged one is refused
// with its file, the line at fault and why, leaving the description as it was.
#include "race/circuitdescription.h"

#include "scratchdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
namespace fs = std::filesystem;

// A small good description; the table below spoils one thing at a time.
const char* const GOOD = R"(# a test loop
name Loop
display The Loop
theme canyon
walls rock
sky Ravelin/Sky/Noon
ambient 0.5 0.5 0.5
sun 1 0.9 0.8
sun_direction 0.3 -1 0.2
fog 0.8 0.7 0.6 200 900
road 14
runoff 3
point 0 0
point -200 0 4 5
point -200 -200 10
point 200 -200
point 200 0
gates evenly 8 0.5
pickup 0.2
pickup 0.7
)";

// Writes the text to Loop.circuit in the given folder and returns its path; each call overwrites
// the same file, so one folder serves every case below.
std::string written(const ScratchDir& dir, const std::string& text)
{
    const std::string path = dir.path() + "/Loop.circuit";
    std::ofstream(path) << text;
    return path;
}

// Replaces only the first match. When the text is absent, it records a non-fatal failure naming it
// and returns the text unchanged, so a row whose pattern no longer matches GOOD is reported
// instead of quietly testing the good description.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(CircuitDescription, ReadsEveryField)
{
    ScratchDir dir;
    CircuitDescription d;
    std::string problem;
    ASSERT_TRUE(d.read(written(dir, std::string(GOOD) + "corner_grip 5.5\n"), problem)) << problem;
    EXPECT_EQ(d.name, "Loop");
    EXPECT_EQ(d.cornerGrip, 5.5f);
    EXPECT_EQ(d.displayName, "The Loop");
    EXPECT_EQ(d.theme, "canyon");
    EXPECT_EQ(d.wallStyle, "rock");
    EXPECT_EQ(d.skyMaterial, "Ravelin/Sky/Noon");
    EXPECT_EQ(d.sunColour, Ogre::ColourValue(1, 0.9f, 0.8f));
    // sun_direction is given as 0.3 -1 0.2, whose length is sqrt(1.13), about 1.06, so a length of
    // 1 means read normalises the direction.
    EXPECT_NEAR(d.sunDirection.length(), 1.0f, 1e-5f);
    EXPECT_EQ(d.fogEnd, 900.0f);
    ASSERT_EQ(d.centreLine.size(), 5u);
    EXPECT_EQ(d.centreLine[1].height, 4.0f);
    EXPECT_EQ(d.centreLine[1].bank, 5.0f);
    // A point with three numbers gives a height but leaves the bank at 0.
    EXPECT_EQ(d.centreLine[2].bank, 0.0f);
    ASSERT_EQ(d.gates.size(), 8u);
    // "gates evenly 8 0.5" places gate i at (i + 0.5) / 8 of the lap: the first at 0.0625 and the
    // last at 0.9375.
    EXPECT_FLOAT_EQ(d.gates[0], 0.5f / 8);
    EXPECT_FLOAT_EQ(d.gates[7], 7.5f / 8);
    EXPECT_EQ(d.pickups, (std::vector<float>{0.2f, 0.7f}));
    EXPECT_EQ(d.trackFile(), "Loop.track");
    // The minimap picture takes the name in lower case, while the other file names keep "Loop" as
    // written.
    EXPECT_EQ(d.minimapPicture(), "map_loop.png");
    EXPECT_EQ(d.previewPicture(), "Loop_preview.png");
    EXPECT_EQ(d.meshFile(), "Loop.mesh");
    EXPECT_EQ(d.mediaFolder(), "media/circuits/Loop");

    // Without a speed plan of its own the drivers take the bends by heading.
    ASSERT_TRUE(d.read(written(dir, GOOD), problem)) << problem;
    // The same object is read again, so this checks that a file without corner_grip resets it to 0
    // rather than keeping 5.5 from the first read.
    EXPECT_EQ(d.cornerGrip, 0.0f);
}

TEST(CircuitDescription, RefusesADamagedOneNamingLineAndWhy)
{
    const std::string good = GOOD;
    const struct
    {
        const char* what;
        std::string text;
        int line;
        const char* why;
    } cases[] = {
        {"missing field", replaced(good, "theme canyon\n", ""), 19, "no 'theme' field"},
        {"unknown field", replaced(good, "road 14", "raod 14"), 11, "unknown field 'raod'"},
        {"field twice", good + "road 12\n", 21, "'road' is given again (first on line 11)"},
        {"no grip", good + "corner_grip 0\n", 21, "'corner_grip' is 0, not between 1 and 60"},
        {"not a number", replaced(good, "runoff 3", "runoff three"), 12, "'three' is not a number"},
        {"too few numbers", replaced(good, "ambient 0.5 0.5 0.5", "ambient 0.5 0.5"), 7, "wants 3 numbers"},
        {"colour out of range", replaced(good, "sun 1 0.9", "sun 2 0.9"), 8, "from 0 to 1"},
        {"crossing centre line", replaced(good, "point 200 -200\n", "point 200 -200\npoint -250 -100\n"), 17,
         "the centre line crosses itself"},
        {"start off the origin", replaced(good, "point 0 0\n", "point 5 0\n"), 13, "the first point is the start line"},
        {"start straight not on x", replaced(good, "point -200 0 4 5", "point -200 30 4 5"), 14,
         "the start straight runs along the x axis"},
        {"seven gates", replaced(good, "gates evenly 8 0.5", "gates evenly 7 0.5"), 18, "7 gates; a lap needs 8"},
        {"gates out of order", replaced(good, "gates evenly 8 0.5\n",
                                        "gate 0.1\ngate 0.2\ngate 0.3\ngate 0.25\ngate 0.5\ngate 0.6\ngate 0.7\ngate 0.8\n"),
         21, "not in lap order"},
        {"no pickups", replaced(replaced(good, "pickup 0.2\n", ""), "pickup 0.7\n", ""), 18, "no pickups"},
        {"banked into the ground", replaced(good, "point -200 0 4 5", "point -200 0 0.5 5"), 14,
         "below the ground"},
        {"negative height", replaced(good, "point -200 -200 10", "point -200 -200 -3"), 15, "the height is from 0"},
        {"unknown theme", replaced(good, "theme canyon", "theme lunar"), 4, "no theme 'lunar'"},
        {"name with a path", replaced(good, "name Loop", "name ../Loop"), 2, "'name' is one word"},
        {"fog the wrong way", replaced(good, "200 900", "900 200"), 10, "the fog ends further away"},
        {"too few points", replaced(replaced(good, "point 200 -200\n", ""), "point -200 -200 10\n", ""), 18,
         "needs at least 4"},
    };
    // One folder is enough, because written overwrites Loop.circuit for each case.
    ScratchDir dir;
    for (const auto& c : cases)
    {
        CircuitDescription d;
        // A value that no good file would set, so the check below shows that a refused read leaves
        // the description as it was.
        d.name = "untouched";
        std::string problem;
        const std::string path = written(dir, c.text);
        EXPECT_FALSE(d.read(path, problem)) << c.what;
        // rfind from position 0 returns 0 only when the problem starts with "path:line: ".
        EXPECT_EQ(problem.rfind(path + ":" + std::to_string(c.line) + ": ", 0), 0u) << c.what << ": " << problem;
        EXPECT_NE(problem.find(c.why), std::string::npos) << c.what << ": " << problem;
        EXPECT_EQ(d.name, "untouched") << c.what;
    }
}

TEST(CircuitDescription, RefusesAFileItCannotRead)
{
    ScratchDir dir;
    // Both a missing file and a directory are refused. The message still starts with the path and
    // a colon, but carries no line number.
    for (const std::string& path : {dir.path() + "/absent.circuit", dir.path()})
    {
        CircuitDescription d;
        std::string problem;
        EXPECT_FALSE(d.read(path, problem)) << path;
        EXPECT_EQ(problem.rfind(path + ":", 0), 0u) << problem;
    }
}

// Every description the game ships reads, and names its files by its name.
TEST(CircuitDescription, EveryShippedCircuitReads)
{
    int count = 0;
    // The path is relative, so this test depends on running from the game directory. Each file's
    // stem must match the name inside it.
    for (const fs::directory_entry& entry : fs::directory_iterator("data/circuits"))
    {
        CircuitDescription d;
        std::string problem;
        EXPECT_TRUE(d.read(entry.path().string(), problem)) << problem;
        EXPECT_EQ(entry.path().stem().string(), d.name);
        ++count;
    }
    // At least one file must be found, so an empty or misplaced folder cannot pass by reading
    // nothing.
    EXPECT_GE(count, 1);
}
}
