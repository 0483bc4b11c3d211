// GamePaths: where the game reads and where it writes. The program works
// from its game directory (config/, media/ and the track files, all named
// relative to it); it writes only there, or, when that directory is not
// writable (an installed game), into the player's own folders:
//   settings (Ogre.cfg, Ogre.log, the lock file)  $XDG_CONFIG_HOME/ravelin/
//   pictures (screenshots) and replays             $XDG_DATA_HOME/ravelin/
//   the shader system's generated shaders          $XDG_CACHE_HOME/ravelin/RTShaderLibCache/
// with the usual defaults under $HOME (~/.config, ~/.local/share, ~/.cache),
// each created on first use. The entry point chooses once; everything else
// asks settingsFolder() and dataFolder(), whose defaults are the game
// directory's own (so in-process tests and tools need no set-up).
#pragma once

#include <string>

class GamePaths
{
public:
    // The game directory: the working directory when it holds the game's
    // config/resources.cfg, else the folder of the executable, else the
    // install's data folder (<prefix>/share/ravelin beside <prefix>/bin).
    // Empty when none holds the game.
    static std::string findGameDirectory(const std::string& workingDirectory, const std::string& executable);
    // The three places looked at, in that order (for the message when none fits).
    static std::string candidates(const std::string& workingDirectory, const std::string& executable);

    // Whether files can be made in `folder` (tried with a probe file, so a
    // read-only mount or a folder owned by someone else both count).
    static bool canWriteIn(const std::string& folder);

    // Where this run writes its settings and log: `gameConfig` ("config/")
    // when it is writable, else the player's configuration folder, created
    // and given a copy of the game's Ogre.cfg when it has none. Ends in '/'.
    static std::string chooseSettingsFolder(const std::string& gameConfig);
    // Where screenshots and replays go: "" (the game directory) when it is
    // writable, else the player's data folder, created. Ends in '/' unless "".
    static std::string chooseDataFolder(const std::string& gameDirectory);
    // The shader cache to use instead of `wanted` (a folder holding
    // materials/): `wanted` itself, created when missing, or the player's
    // cache folder when `wanted` cannot be created or written. The returned
    // path always names a folder with "RTShaderLib" in it, so the loading
    // state still finds it. `why` says what was done when it was not plain.
    static std::string chooseShaderCache(const std::string& wanted, std::string& why);

    // The folders of this run.
    static const std::string& settingsFolder();
    static const std::string& dataFolder();
    static void use(const std::string& settings, const std::string& data);

    // $XDG_<kind>_HOME/ravelin/ (kind CONFIG, DATA or CACHE), with the
    // standard fallback under $HOME; not created. Ends in '/'.
    static std::string userFolder(const char* kind);
};
