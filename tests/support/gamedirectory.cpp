/*
 * Builds a private game directory inside a ScratchDir and makes it the working directory for the
 * object's life. The constructor copies the three config files, links each media entry except the
 * shader cache, which starts empty, copies data/ recursively and links each regular file at the
 * game root. The destructor only restores the previous working directory.
 */
#include "gamedirectory.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// `dir` is initialised from `folder`, so `folder` must stay declared before it.
GameDirectory::GameDirectory()
    : folder("ravelin_game_"), dir(folder.path())
{
    // Recorded before current_path changes at the end of the constructor, so the destructor can
    // return there.
    previous = fs::current_path().string();

    const fs::path game(RAVELIN_GAME_DIR);
    fs::create_directories(fs::path(dir) / "config");
    fs::copy_file(game / "config" / "Plugins.cfg", fs::path(dir) / "config" / "Plugins.cfg");
    fs::copy_file(game / "config" / "resources.cfg", fs::path(dir) / "config" / "resources.cfg");
    fs::copy_file(fs::path(RAVELIN_SOURCE_DIR) / "config" / "Ogre.cfg.default", fs::path(dir) / "config" / "Ogre.cfg");

    fs::create_directories(fs::path(dir) / "media" / "RTShaderLibCache" / "materials");
    for (const fs::directory_entry& entry : fs::directory_iterator(game / "media"))
        if (entry.path().filename() != "RTShaderLibCache")
            fs::create_directory_symlink(entry.path(), fs::path(dir) / "media" / entry.path().filename());
    // The circuit descriptions are copied: a test may add or break one.
    if (fs::is_directory(game / "data"))
        fs::copy(game / "data", fs::path(dir) / "data", fs::copy_options::recursive);
    // Only regular files at the top level are linked; the media and data directories are handled
    // above.
    for (const fs::directory_entry& entry : fs::directory_iterator(game))
        if (entry.is_regular_file())
            fs::create_symlink(entry.path(), fs::path(dir) / entry.path().filename());

    // Entered last, after every copy and link, so relative paths the game opens resolve inside the
    // copy.
    fs::current_path(dir);
}

GameDirectory::~GameDirectory()
{
    std::error_code ignored;
    fs::current_path(previous, ignored);   // the folder itself goes with `folder`
}

std::string GameDirectory::read(const std::string& relative) const
{
    // When the file cannot be opened, nothing is read and the result is empty.
    std::ifstream in(fs::path(dir) / relative);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
