// ScratchSettings: the settings folder of an in-process run moved to a
// scratch folder (with a copy of the engine's configuration) while it
// lives, so a test that saves the player's settings or records leaves the
// game directory's as they were. Put back by the destructor.
#pragma once

#include "scratchdir.h"

#include <string>

class ScratchSettings
{
public:
    ScratchSettings();
    ~ScratchSettings();
    ScratchSettings(const ScratchSettings&) = delete;
    ScratchSettings& operator=(const ScratchSettings&) = delete;

    // "settings.json" in the scratch folder.
    std::string file() const { return folder.path() + "/settings.json"; }

private:
    ScratchDir  folder{"ravelin-settings-"};   // the run's settings folder while this lives
    std::string saved;                         // the settings folder before
    std::string savedData;                     // the data folder, kept
};
