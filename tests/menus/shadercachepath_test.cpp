// Where the loading state finds the shader cache: the first resource
// location whose archive name contains "RTShaderLib", in the resource group
// manager's group order and then location order. Real Ogre root without a
// render system, real directories.
#include "menus/loadstate.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
    class ShaderCachePathTest : public ::testing::Test
    {
    protected:
        ShaderCachePathTest()
            : base(fs::temp_directory_path() / ("ravelin_cache_" + std::to_string(::getpid()))),
              root("", "", (base.string() + ".log"))
        {
            for (const char* d : {"plain", "aRTShaderLib", "bRTShaderLib", "cRTShaderLib"})
                fs::create_directories(base / d);
        }
        ~ShaderCachePathTest() override { fs::remove_all(base); fs::remove(base.string() + ".log"); }

        void add(const char* dir, const char* group)
        {
            Ogre::ResourceGroupManager::getSingleton().addResourceLocation((base / dir).string(), "FileSystem", group);
        }

        fs::path base;
        Ogre::Root root;
    };
}

TEST_F(ShaderCachePathTest, NoShaderLibraryGivesAnEmptyPath)
{
    add("plain", "Alpha");
    EXPECT_EQ(LoadState::findShaderCachePath(), "");
}

TEST_F(ShaderCachePathTest, FirstLocationOfTheFirstGroupWins)
{
    add("plain", "Zulu");
    add("cRTShaderLib", "Zulu");
    add("bRTShaderLib", "Zulu");
    EXPECT_EQ(LoadState::findShaderCachePath(), (base / "cRTShaderLib").string() + "/");

    // A group that the manager lists earlier takes precedence.
    add("aRTShaderLib", "Alpha");
    std::vector<Ogre::String> groups = Ogre::ResourceGroupManager::getSingleton().getResourceGroups();
    auto alpha = std::find(groups.begin(), groups.end(), "Alpha");
    auto zulu = std::find(groups.begin(), groups.end(), "Zulu");
    ASSERT_TRUE(alpha != groups.end() && zulu != groups.end());
    std::string expected = (alpha < zulu ? base / "aRTShaderLib" : base / "cRTShaderLib").string() + "/";
    EXPECT_EQ(LoadState::findShaderCachePath(), expected);
}
