// GameDirectory: a private copy of the game directory for one in-process
// run of the game, so tests never share or overwrite the saved engine
// configuration, the log or the shader cache of the real game directory.
// config/ holds copies of the plugin and resource lists and the default
// Ogre.cfg; media/ links to the built media except the shader cache, which
// is fresh; data/ (the circuit descriptions) is a copy. The constructor enters the directory, the destructor leaves and
// removes it.
#pragma once

#include <string>

#include "scratchdir.h"

class GameDirectory
{
public:
    GameDirectory();
    ~GameDirectory();

    GameDirectory(const GameDirectory&) = delete;
    GameDirectory& operator=(const GameDirectory&) = delete;

    const std::string& path() const { return dir; }
    std::string read(const std::string& relative) const;

private:
    ScratchDir  folder;    // the temporary directory, removed last
    std::string dir;       // its path
    std::string previous;  // working directory before entering it
};
