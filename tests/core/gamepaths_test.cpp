// Where the game finds its directory and where it writes: real folders in a
// scratch directory, the environment set per case. A folder that cannot be
// made is one whose parent is a plain file, which stops root as well.
#include "core/gamepaths.h"
#include "core/instancelock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
    class GamePathsTest : public ::testing::Test
    {
    protected:
        GamePathsTest()
            : base(fs::temp_directory_path() / ("ravelin_paths_" + std::to_string(::getpid())))
        {
            fs::create_directories(base);
            for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
                if (const char* value = std::getenv(v))
                    saved.emplace_back(v, value);
        }
        ~GamePathsTest() override
        {
            for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
                unsetenv(v);
            for (const auto& entry : saved)
                setenv(entry.first.c_str(), entry.second.c_str(), 1);
            fs::remove_all(base);
        }

        // A game directory: config/resources.cfg is what marks it.
        fs::path game(const fs::path& folder)
        {
            fs::create_directories(folder / "config");
            std::ofstream(folder / "config/resources.cfg") << "[General]\n";
            return folder;
        }
        void file(const fs::path& path, const std::string& text = "")
        {
            fs::create_directories(path.parent_path());
            std::ofstream(path) << text;
        }

        fs::path base;
        std::vector<std::pair<std::string, std::string>> saved;
    };
}

TEST_F(GamePathsTest, FindsTheGameInTheWorkingDirectoryBesideTheProgramOrInTheInstall)
{
    const fs::path here = game(base / "here");
    const fs::path beside = game(base / "beside");
    const fs::path prefix = base / "prefix";
    game(prefix / "share/ravelin");
    fs::create_directories(prefix / "bin");
    // A source tree has config/ too, but only the templates.
    file(base / "source/config/resources.cfg.in");
    fs::create_directories(base / "empty");

    struct Row { const char* what; fs::path working; fs::path executable; fs::path expected; };
    const Row rows[] = {
        {"working directory first",   here,              beside / "ravelin",        here},
        {"beside the program",        base / "source",   beside / "ravelin",        beside},
        {"the install's data folder", base / "empty",    prefix / "bin/ravelin",    prefix / "share/ravelin"},
        {"nowhere",                   base / "source",   base / "empty/ravelin",    fs::path()},
        {"no executable known",       base / "empty",    fs::path(),                fs::path()},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected.string(), GamePaths::findGameDirectory(row.working.string(), row.executable.string()))
            << row.what;
}

TEST_F(GamePathsTest, UserFoldersFollowTheEnvironment)
{
    setenv("HOME", (base / "home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", "relative/cache", 1);   // ignored, as the standard says
    EXPECT_EQ((base / "home/.config/ravelin/").string(), GamePaths::userFolder("CONFIG"));
    EXPECT_EQ((base / "data/ravelin/").string(), GamePaths::userFolder("DATA"));
    EXPECT_EQ((base / "home/.cache/ravelin/").string(), GamePaths::userFolder("CACHE"));

    // An empty HOME is no home: the account's own home directory is used.
    setenv("HOME", "", 1);
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(nullptr, account);
    EXPECT_EQ(std::string(account->pw_dir) + "/.config/ravelin/", GamePaths::userFolder("CONFIG"));
}

TEST_F(GamePathsTest, WritesBesideTheGameWhenItCanAndInTheUserFoldersWhenItCannot)
{
    setenv("HOME", (base / "home").c_str(), 1);
    const fs::path writable = game(base / "writable");
    file(writable / "config/Ogre.cfg", "Render System=Mine\n");
    EXPECT_EQ((writable / "config/").string(), GamePaths::chooseSettingsFolder((writable / "config").string()));
    EXPECT_EQ("", GamePaths::chooseDataFolder(writable.string()));

    // A game directory nobody can write in: its config/ lies under a file.
    file(base / "blocked");
    const fs::path blocked = base / "blocked/config";
    EXPECT_FALSE(GamePaths::canWriteIn(blocked.string()));
    EXPECT_EQ((base / "home/.config/ravelin/").string(), GamePaths::chooseSettingsFolder(blocked.string()));
    EXPECT_TRUE(fs::is_directory(base / "home/.config/ravelin"));
    EXPECT_EQ((base / "home/.local/share/ravelin/").string(), GamePaths::chooseDataFolder((base / "blocked").string()));
    EXPECT_TRUE(fs::is_directory(base / "home/.local/share/ravelin"));

    // An installed game: its config/ holds the shipped Ogre.cfg but takes no
    // writes (here, even from root: the write probe's name is a folder). The
    // first start copies the shipped file into the player's folder; a later
    // start keeps the player's own.
    setenv("HOME", (base / "player").c_str(), 1);
    const fs::path installed = game(base / "install") / "config";
    file(installed / "Ogre.cfg", "Render System=Shipped\n");
    fs::create_directories(installed / (".ravelin-write-probe-" + std::to_string(::getpid())));
    ASSERT_FALSE(GamePaths::canWriteIn(installed.string()));
    const fs::path own = base / "player/.config/ravelin/";
    EXPECT_EQ(own.string(), GamePaths::chooseSettingsFolder(installed.string()));
    std::ifstream copied(own / "Ogre.cfg");
    EXPECT_EQ("Render System=Shipped", std::string(std::istreambuf_iterator<char>(copied), {}).substr(0, 21));
    file(own / "Ogre.cfg", "Render System=Mine\n");
    EXPECT_EQ(own.string(), GamePaths::chooseSettingsFolder(installed.string()));
    std::ifstream kept(own / "Ogre.cfg");
    EXPECT_EQ("Render System=Mine\n", std::string(std::istreambuf_iterator<char>(kept), {}));
}

TEST_F(GamePathsTest, ShaderCacheIsCreatedWhenMissingAndMovesToTheUserCacheWhenUnwritable)
{
    setenv("XDG_CACHE_HOME", (base / "cache").c_str(), 1);
    std::string why;

    const fs::path missing = base / "game/media/RTShaderLibCache";
    EXPECT_EQ(missing.string(), GamePaths::chooseShaderCache(missing.string(), why));
    EXPECT_TRUE(fs::is_directory(missing / "materials"));
    EXPECT_NE(std::string::npos, why.find("created")) << why;

    EXPECT_EQ(missing.string(), GamePaths::chooseShaderCache(missing.string(), why));
    EXPECT_EQ("", why);

    file(base / "readonly/media");
    const fs::path unwritable = base / "readonly/media/RTShaderLibCache";
    const std::string chosen = GamePaths::chooseShaderCache(unwritable.string(), why);
    EXPECT_EQ((base / "cache/ravelin/RTShaderLibCache").string(), chosen);
    EXPECT_TRUE(fs::is_directory(fs::path(chosen) / "materials"));
    EXPECT_NE(std::string::npos, why.find(unwritable.string())) << why;
}

TEST_F(GamePathsTest, OneLockHolderPerGameDirectory)
{
    const std::string path = (base / "ravelin.lock").string();
    {
        InstanceLock first(path);
        EXPECT_TRUE(first.held());
        InstanceLock second(path);   // a second open file, as another program has
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(second.heldElsewhere());
    }
    InstanceLock after(path);   // released with its holder
    EXPECT_TRUE(after.held());

    InstanceLock nowhere((base / "missing/ravelin.lock").string());
    EXPECT_FALSE(nowhere.held());
    EXPECT_FALSE(nowhere.heldElsewhere());
    EXPECT_FALSE(nowhere.error().empty());
}
