/*
 * Works out where the game's files live and where this run may write. findGameDirectory accepts
 * the first of three places that holds config/resources.cfg, and candidates names the same places
 * for a message. Each choose function prefers the game's own folder when a probe file can be
 * written there and otherwise falls back to an XDG user folder under ravelin, creating it. The
 * settings and data folders picked are stored with use and read back through settingsFolder and
 * dataFolder. Until use is called they are config/ and empty.
 */
#include "core/gamepaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
    const char* const MARKER       = "config/resources.cfg";   // what makes a folder the game directory
    const char* const INSTALLED_DATA = "../share/ravelin";        // from the executable's folder
    const char* const APPLICATION  = "ravelin";
    const char* const CACHE_NAME    = "RTShaderLibCache";
    const char* const ENGINE_CONFIG = "Ogre.cfg";

    std::string settings = "config/";   // of this run; see GamePaths::use
    // Empty until use is called. withSlash keeps an empty value empty, and chooseDataFolder
    // returns empty when the game directory can be written.
    std::string data;

    bool holdsGame(const fs::path& folder)
    {
        // The error_code overload reports failure as false instead of throwing, so an unreadable
        // folder is simply not the game directory.
        std::error_code error;
        return !folder.empty() && fs::is_regular_file(folder / MARKER, error);
    }

    std::string withSlash(std::string folder)
    {
        // For example, "a/b" becomes "a/b/", while "" and "a/" are returned unchanged.
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        return folder;
    }

    std::string home()
    {
        // An unset or empty HOME falls through to the password database, and "/tmp" is the last
        // resort.
        if (const char* value = std::getenv("HOME"))
            if (*value)
                return value;
        if (const passwd* entry = getpwuid(getuid()))
            if (entry->pw_dir)
                return entry->pw_dir;
        return "/tmp";
    }
}

std::string GamePaths::findGameDirectory(const std::string& workingDirectory, const std::string& executable)
{
    std::error_code error;
    // For "/usr/bin/ravelin" this is "/usr/bin", and the third place tried is
    // "/usr/bin/../share/ravelin". An empty executable leaves only the working directory to try.
    const fs::path beside = executable.empty() ? fs::path() : fs::path(executable).parent_path();
    for (const fs::path& folder : {fs::path(workingDirectory), beside,
                                   beside.empty() ? fs::path() : beside / INSTALLED_DATA})
        if (holdsGame(folder))
        {
            // This turns "/usr/bin/../share/ravelin" into "/usr/share/ravelin". If resolving
            // fails, the folder is returned as found.
            const fs::path canonical = fs::weakly_canonical(folder, error);
            return (error ? folder : canonical).string();
        }
    // None of the three holds the marker.
    return std::string();
}

std::string GamePaths::candidates(const std::string& workingDirectory, const std::string& executable)
{
    const fs::path beside = fs::path(executable).parent_path();
    // This gives the same three places as findGameDirectory, with the third normalised for
    // display.
    return workingDirectory + ", " + beside.string() + " or " + (beside / INSTALLED_DATA).lexically_normal().string();
}

bool GamePaths::canWriteIn(const std::string& folder)
{
    // The process number in the name keeps two running copies from probing with the same file. An
    // empty folder means the working directory.
    const fs::path probe = fs::path(folder.empty() ? "." : folder) /
                           (".ravelin-write-probe-" + std::to_string(getpid()));
    {
        // The inner scope closes the stream before the file is removed. Failing to remove it still
        // counts as writable.
        std::ofstream out(probe);
        if (!out)
            return false;
    }
    std::error_code error;
    fs::remove(probe, error);
    return true;
}

std::string GamePaths::userFolder(const char* kind)
{
    // With kind "CONFIG" and XDG_CONFIG_HOME="/x", the result is "/x/ravelin/". Any kind other
    // than CONFIG or DATA falls back to ~/.cache.
    const std::string variable = std::string("XDG_") + kind + "_HOME";
    const char* value = std::getenv(variable.c_str());
    // The standard says a relative value is to be ignored.
    if (value && value[0] == '/')
        return withSlash(std::string(value) + "/" + APPLICATION);
    const std::string fallback = std::string(kind) == "CONFIG" ? "/.config"
                               : std::string(kind) == "DATA"   ? "/.local/share"
                                                               : "/.cache";
    return home() + fallback + "/" + APPLICATION + "/";
}

std::string GamePaths::chooseSettingsFolder(const std::string& gameConfig)
{
    if (canWriteIn(gameConfig))
        return withSlash(gameConfig);
    const std::string folder = userFolder("CONFIG");
    std::error_code error;
    fs::create_directories(folder, error);
    // The game's own configuration is the first start's, as in the game directory.
    const fs::path saved = fs::path(folder) / ENGINE_CONFIG;
    // An existing copy is left alone, so settings the player saved earlier survive later starts.
    // Copy errors are ignored.
    if (!fs::exists(saved, error))
        fs::copy_file(fs::path(gameConfig) / ENGINE_CONFIG, saved, error);
    return folder;
}

std::string GamePaths::chooseDataFolder(const std::string& gameDirectory)
{
    // An empty result means the game directory itself takes the data.
    if (canWriteIn(gameDirectory))
        return std::string();
    const std::string folder = userFolder("DATA");
    std::error_code error;
    fs::create_directories(folder, error);
    return folder;
}

std::string GamePaths::chooseShaderCache(const std::string& wanted, std::string& why)
{
    why.clear();
    std::error_code error;
    // Only the materials subfolder is checked and created. The shader cache is accepted only when
    // that subfolder exists and the top folder passes the write probe.
    const bool existed = fs::is_directory(fs::path(wanted) / "materials", error);
    if (!existed)
        fs::create_directories(fs::path(wanted) / "materials", error);
    if (!error && fs::is_directory(fs::path(wanted) / "materials") && canWriteIn(wanted))
    {
        // why stays empty when the wanted folder already existed and was usable. A caller can
        // therefore log why only when it is non-empty.
        if (!existed)
            why = "created the shader cache folder " + wanted;
        return wanted;
    }
    // The fallback is the user cache folder plus RTShaderLibCache, returned even if it could not
    // be created.
    const std::string fallback = userFolder("CACHE") + CACHE_NAME;
    error.clear();
    fs::create_directories(fs::path(fallback) / "materials", error);
    why = "the shader cache folder " + wanted + " cannot be written, using " + fallback +
          (error ? " (which could not be created either: " + error.message() + ")" : std::string());
    return fallback;
}

const std::string& GamePaths::settingsFolder()
{
    return settings;
}

const std::string& GamePaths::dataFolder()
{
    return data;
}

void GamePaths::use(const std::string& settingsFolder, const std::string& dataFolder)
{
    // Both folders are stored with a trailing slash, so callers can append file names directly.
    settings = withSlash(settingsFolder);
    data = withSlash(dataFolder);
}
