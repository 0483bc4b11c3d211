// CircuitCatalog: the circuits the game can race, read from the description
// files in the game's data/circuits folder (every readable file there is a
// circuit). A description the reader refuses is logged ("file:line: why")
// and left out; so is one whose generated files (track files, mini-map,
// and the mesh and map picture in its media folder) are missing; the others
// stay playable. Track3 comes first and is always there: when its
// description is missing or broken, the catalogue falls back on Track3's
// own values, with which the game has always raced it.
//
// The game's catalogue (game()) is read once, from the working directory
// (the game directory), on first use; tests read their own with load().
// Each description is a plain value owned by the catalogue.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "race/circuitdescription.h"

class CircuitCatalog
{
public:
    static constexpr const char* FOLDER = "data/circuits";   // below the game directory

    // Reads every file of `gameDirectory`/data/circuits in name order.
    // Replaces what the catalogue held.
    void load(const std::string& gameDirectory);

    // The circuits, Track3 first, then by file name.
    const std::vector<CircuitDescription>& getCircuits() const { return circuits; }
    std::vector<std::string> names() const;
    // The circuit called `name`, or null.
    const CircuitDescription* find(const std::string& name) const;
    // Why `name` cannot be raced, in one line: the problem that left it out
    // ("data/circuits/Canyon.json:12: ..."), or that there is no such
    // circuit, with the list of those there are. Empty when it can.
    std::string whyNot(const std::string& name) const;

    // The path of the circuit's own media folder (its mediaFolder() below
    // the game directory), which its race loads as a resource group of its
    // own; empty for Track3, whose media are among the game's general
    // media, or when the folder is not there.
    std::string mediaFolder(const CircuitDescription& circuit) const;
    // The path of one of the circuit's media files (its mesh, map or
    // preview picture): in its own folder or among the general media;
    // empty when in neither.
    std::string mediaFile(const CircuitDescription& circuit, const std::string& file) const;
    // Track3 as the game has always raced and lit it.
    static CircuitDescription track3();

    // The game's catalogue, read from the working directory on first use.
    static const CircuitCatalog& game();
    // Reads the game's catalogue again (from `gameDirectory`).
    static void reloadGame(const std::string& gameDirectory = ".");

private:
    // The generated files of `circuit` that are missing, joined; empty when all are there.
    std::string missingFiles(const CircuitDescription& circuit) const;

    std::string                        directory;   // the game directory read from
    std::vector<CircuitDescription>    circuits;    // the playable ones, Track3 first
    std::map<std::string, std::string> leftOut;     // file stem -> why it was left out
};
