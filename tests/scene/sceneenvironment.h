// The engine every scene test runs against: one Ogre::Root without a render
// system (scene graph, meshes, materials, particles and skies all work
// without one), a resource group "SceneTest" on a private temporary folder
// holding real .mesh files, and a capture of every line of the default log.
// Created once for the test program by a GoogleTest global environment.
#pragma once

#include <Ogre.h>

#include <string>
#include <vector>

namespace scenetest
{

extern const char* const GROUP;   // resource group of the scene files and meshes

// Writes a file into the group's folder and makes the group see it.
void writeFile(const std::string& name, const std::string& text);

// "<scene ...>" + body + "</scene>" with the given scene attributes.
std::string sceneFile(const std::string& body, const std::string& sceneAttributes = "");

// Log lines captured since the last clearLog().
const std::vector<std::string>& logLines();
void clearLog();
// How many captured lines are exactly `line`, or start with it when prefix is true.
int countLog(const std::string& line, bool prefix = false);
// Captured lines that begin with the given speaker prefix.
std::vector<std::string> linesOf(const std::string& speaker);

Ogre::Root* root();

} // namespace scenetest
