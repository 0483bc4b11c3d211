// Files of the game directory as the content tests read them. The engine
// the content is loaded into is the program's one (headlessgame.h).
#pragma once

#include <string>

// Reads a whole text file of the game directory; empty when missing.
std::string readGameFile(const std::string& relative);
