/*
 * Points GamePaths' settings folder at a scratch folder seeded with Ogre.cfg, and restores the
 * saved folder on destruction.
 */
#include "scratchsettings.h"

#include "core/gamepaths.h"

#include <filesystem>

ScratchSettings::ScratchSettings()
    : saved(GamePaths::settingsFolder()), savedData(GamePaths::dataFolder())
{
    // copy_file throws if the copy fails, before any path has been changed.
    std::filesystem::copy_file(saved + "Ogre.cfg", folder.path() + "/Ogre.cfg");
    GamePaths::use(folder.path(), savedData);
}

ScratchSettings::~ScratchSettings()
{
    GamePaths::use(saved, savedData);
}
