// The circuit catalogue: the circuits of the game's data/circuits folder
// that read and whose generated files are there; a broken description, or
// one the generator has not built, is logged and left out, and the others
// stay playable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gamedirectory.h"
#include "gamerun.h"
#include "logcapture.h"
#include "race/circuitcatalog.h"
#include "race/racesetup.h"

namespace
{
    std::string replaceAll(std::string text, const std::string& from, const std::string& to)
    {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    }
}

TEST(CircuitCatalog, BrokenOrUnbuiltCircuitsAreLeftOutAndTheOthersStay)
{
    CircuitCatalog shipped;
    shipped.load(RAVELIN_GAME_DIR);
    ASSERT_FALSE(shipped.getCircuits().empty());
    const CircuitDescription& track3 = shipped.getCircuits().front();
    EXPECT_EQ(track3.name, RaceSetup::DEFAULT_CIRCUIT);
    ASSERT_FALSE(track3.file.empty()) << "Track3 has a description in data/circuits";
    const std::string ext = std::filesystem::path(track3.file).extension().string();
    const std::string described = readFile(track3.file);

    const struct { std::string name; std::string text; std::string reason; } rows[] = {
        { "Garbled", "this is no circuit\n\x01\x02", "data/circuits/Garbled" + ext + ":" },
        { "Empty",   "",                             "data/circuits/Empty" + ext + ":" },
        // A good description whose files the generator never made.
        { "Unbuilt", replaceAll(described, "Track3", "Unbuilt"), "its generated files are missing: Unbuilt.track" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        GameDirectory directory;
        std::ofstream(directory.path() + "/data/circuits/" + row.name + ext, std::ios::binary) << row.text;
        LogCapture log;
        CircuitCatalog catalog;
        catalog.load(directory.path());
        EXPECT_EQ(catalog.names(), shipped.names());
        EXPECT_EQ(catalog.find(row.name), nullptr);
        EXPECT_NE(catalog.whyNot(row.name).find(row.reason), std::string::npos) << catalog.whyNot(row.name);
        EXPECT_EQ(log.containing(row.reason), 1) << log.all();
    }
}

// Track3 is always there and first, described or not: a game directory
// without descriptions still races it.
TEST(CircuitCatalog, Track3StaysWithoutItsDescription)
{
    GameDirectory directory;
    std::filesystem::remove_all(directory.path() + "/data/circuits");
    CircuitCatalog catalog;
    catalog.load(directory.path());
    ASSERT_EQ(catalog.names(), std::vector<std::string>{ RaceSetup::DEFAULT_CIRCUIT });
    EXPECT_EQ(catalog.getCircuits().front().meshFile(), "testTrack3.mesh");
    EXPECT_NE(catalog.whyNot("Nowhere").find("no circuit is called \"Nowhere\" (there are Track3)"),
              std::string::npos);
}

// A circuit's mesh is looked for in its own media folder, where its race
// loads it from: a folder without it leaves the circuit out, with the file
// named, and the others stay.
TEST(CircuitCatalog, ACircuitWhoseFolderLacksItsMeshIsLeftOut)
{
    namespace fs = std::filesystem;
    CircuitCatalog shipped;
    shipped.load(RAVELIN_GAME_DIR);
    const CircuitDescription* docklands = shipped.find("Docklands");
    ASSERT_NE(docklands, nullptr);
    GameDirectory directory;
    // The game's circuit folders, Docklands' rebuilt without its mesh.
    const fs::path circuits = fs::path(directory.path()) / "media" / "circuits";
    const fs::path built = fs::read_symlink(circuits);
    fs::remove(circuits);
    fs::create_directory(circuits);
    for (const fs::directory_entry& folder : fs::directory_iterator(built))
        if (folder.path().filename() != "Docklands")
            fs::create_directory_symlink(folder.path(), circuits / folder.path().filename());
    fs::create_directory(circuits / "Docklands");
    for (const fs::directory_entry& file : fs::directory_iterator(built / "Docklands"))
        if (file.path().filename() != docklands->meshFile())
            fs::create_symlink(file.path(), circuits / "Docklands" / file.path().filename());

    LogCapture log;
    CircuitCatalog catalog;
    catalog.load(directory.path());
    EXPECT_EQ(catalog.find("Docklands"), nullptr);
    EXPECT_EQ(catalog.names().size(), shipped.names().size() - 1);
    const std::string reason = "its generated files are missing: media/circuits/Docklands/Docklands.mesh";
    EXPECT_NE(catalog.whyNot("Docklands").find(reason), std::string::npos) << catalog.whyNot("Docklands");
    EXPECT_EQ(log.containing(reason), 1) << log.all();
}
