// Shared entry points of the asset generator: each file builds one family of
// assets into the game directory. Every function takes the game directory
// (build/game) and writes below it.
#pragma once

#include <string>

struct GenContext
{
    std::string gameDir;    // build/game: working-directory files go here
    std::string sourceDir;  // repository root, for authored inputs
    std::string media(const std::string& group, const std::string& file) const
    {
        return gameDir + "/media/" + group + "/" + file;
    }
};

void buildCars(const GenContext& ctx);
void buildTracks(const GenContext& ctx);
void buildProps(const GenContext& ctx);
