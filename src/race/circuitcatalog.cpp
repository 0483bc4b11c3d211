/*
 * Scans the game's circuit folder for description files and keeps those that parse, have their
 * generated files and carry a name not yet taken. It also remembers why each rejected circuit was
 * left out. The default circuit is always placed first, with a built-in description when no usable
 * file exists. Lookups (find, names, whyNot) and media path resolution read the loaded list. One
 * shared catalog is built lazily by game() and replaced whole by reloadGame.
 */
#include "race/circuitcatalog.h"

#include "core/log.h"
#include "race/racesetup.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace
{
    const char* const CATALOG_SPEAKER = "CircuitCatalog";

    std::unique_ptr<CircuitCatalog>& gameCatalog()
    {
        // Stays empty until game() or reloadGame() fills it.
        static std::unique_ptr<CircuitCatalog> catalog;
        return catalog;
    }
}

CircuitDescription CircuitCatalog::track3()
{
    CircuitDescription circuit;
    circuit.name = RaceSetup::DEFAULT_CIRCUIT;
    circuit.displayName = RaceSetup::DEFAULT_CIRCUIT;
    circuit.skyMaterial = "Examples/MorningSkyBox";
    circuit.ambient = Ogre::ColourValue(0.6f, 0.6f, 0.6f);
    return circuit;
}

void CircuitCatalog::load(const std::string& gameDirectory)
{
    namespace fs = std::filesystem;
    directory = gameDirectory;
    circuits.clear();
    leftOut.clear();

    std::vector<fs::path> files;
    std::error_code error;
    const fs::path folder = fs::path(gameDirectory) / FOLDER;
    // The error_code overloads keep a missing or unreadable folder from throwing; listing stops at
    // the first error.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            files.push_back(it->path());
    if (error && error != std::errc::no_such_file_or_directory)
        Log::line(CATALOG_SPEAKER, "cannot list " + folder.string() + ": " + error.message());
    // Sorting fixes the order, which decides the listed order and which of two same-named circuits
    // wins.
    std::sort(files.begin(), files.end());

    for (const fs::path& path : files)
    {
        const std::string stem = path.stem().string();
        CircuitDescription circuit;
        std::string problem;
        if (!circuit.read(path.string(), problem))
        {
            Log::line(CATALOG_SPEAKER, problem + "; the circuit is left out");
            // The file could not be read, so its circuit name is unknown and the refusal is filed
            // under the file stem.
            leftOut[stem] = problem;
            continue;
        }
        const std::string missing = missingFiles(circuit);
        if (!missing.empty())
        {
            problem = path.string() + ": its generated files are missing: " + missing;
            Log::line(CATALOG_SPEAKER, problem + "; the circuit is left out");
            leftOut[circuit.name] = problem;
            continue;
        }
        // The first file in sorted order keeps the name; the duplicate is logged but not recorded
        // in leftOut.
        if (find(circuit.name))
        {
            problem = path.string() + ": a second circuit called \"" + circuit.name + "\"";
            Log::line(CATALOG_SPEAKER, problem + "; left out");
            continue;
        }
        // Clears any refusal recorded earlier under this name by another file.
        leftOut.erase(circuit.name);
        circuits.push_back(circuit);
    }

    // Track3 first, and always there.
    auto track3At = std::find_if(circuits.begin(), circuits.end(), [](const CircuitDescription& c) {
        return c.name == RaceSetup::DEFAULT_CIRCUIT;
    });
    // A missing default is built in and put first; a found one is rotated to the front, leaving
    // the others in sorted order.
    if (track3At == circuits.end())
    {
        Log::line(CATALOG_SPEAKER, std::string(RaceSetup::DEFAULT_CIRCUIT) +
                                       " has no usable description here; raced and lit as it always was");
        // The built-in description races in its place, so any refusal recorded for it is dropped.
        circuits.insert(circuits.begin(), track3());
        leftOut.erase(RaceSetup::DEFAULT_CIRCUIT);
    }
    else
        std::rotate(circuits.begin(), track3At, track3At + 1);
}

std::string CircuitCatalog::missingFiles(const CircuitDescription& circuit) const
{
    namespace fs = std::filesystem;
    const fs::path base(directory);
    std::string missing;
    auto need = [&missing](bool there, const std::string& file) {
        if (!there)
            missing += (missing.empty() ? "" : ", ") + file;
    };
    for (const std::string& file : { circuit.trackFile(), circuit.pickupFile(), circuit.gateFile(),
                                      circuit.minimapFile() })
        need(fs::is_regular_file(base / file), file);
    // The mesh and the map picture where the race loads them from; the
    // preview picture only shows in the menu, which does without it.
    std::error_code error;
    // These two are looked for under the circuit's media folder; the four above sit at the top of
    // the game directory.
    for (const std::string& file : { circuit.meshFile(), circuit.minimapPicture() })
        need(fs::is_regular_file(base / circuit.mediaFolder() / file, error), circuit.mediaFolder() + "/" + file);
    return missing;
}

std::string CircuitCatalog::mediaFile(const CircuitDescription& circuit, const std::string& file) const
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The circuit's own folder is tried before the general media folder; an empty string means
    // neither holds the file.
    for (const fs::path& path : { fs::path(directory) / circuit.mediaFolder() / file,
                                  fs::path(directory) / CircuitDescription::GENERAL_MEDIA / file })
        if (fs::is_regular_file(path, error))
            return path.string();
    return std::string();
}

std::vector<std::string> CircuitCatalog::names() const
{
    std::vector<std::string> list;
    for (const CircuitDescription& circuit : circuits)
        list.push_back(circuit.name);
    return list;
}

const CircuitDescription* CircuitCatalog::find(const std::string& name) const
{
    for (const CircuitDescription& circuit : circuits)
        if (circuit.name == name)
            return &circuit;
    return nullptr;
}

std::string CircuitCatalog::whyNot(const std::string& name) const
{
    // Empty means the circuit can race; otherwise the message gives the recorded refusal, or lists
    // the circuits that exist.
    if (find(name))
        return std::string();
    const auto refused = leftOut.find(name);
    if (refused != leftOut.end())
        return "the circuit \"" + name + "\" cannot race: " + refused->second;
    std::string list;
    for (const CircuitDescription& circuit : circuits)
        list += (list.empty() ? "" : ", ") + circuit.name;
    return "no circuit is called \"" + name + "\" (there are " + list + ")";
}

std::string CircuitCatalog::mediaFolder(const CircuitDescription& circuit) const
{
    if (!circuit.hasOwnMedia())
        return std::string();
    const std::filesystem::path own = std::filesystem::path(directory) / circuit.mediaFolder();
    std::error_code error;
    // Empty for a circuit using the general media, or when its own folder does not exist on disk.
    return std::filesystem::is_directory(own, error) ? own.string() : std::string();
}

const CircuitCatalog& CircuitCatalog::game()
{
    if (!gameCatalog())
        reloadGame();
    return *gameCatalog();
}

void CircuitCatalog::reloadGame(const std::string& gameDirectory)
{
    std::unique_ptr<CircuitCatalog> catalog(new CircuitCatalog());
    catalog->load(gameDirectory);
    // The shared catalog is replaced only after loading has finished.
    gameCatalog() = std::move(catalog);
}
