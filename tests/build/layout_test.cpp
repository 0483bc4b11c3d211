// The build assembles a self-contained game directory.
#include <gtest/gtest.h>
#include <fstream>
#include <string>

TEST(GameDirectory, HoldsEngineConfiguration)
{
    for (const char* f : {"config/Plugins.cfg", "config/resources.cfg"})
    {
        std::ifstream in(std::string(RAVELIN_GAME_DIR) + "/" + f);
        EXPECT_TRUE(in.good()) << f;
    }
    std::ifstream plugins(std::string(RAVELIN_GAME_DIR) + "/config/Plugins.cfg");
    std::string text((std::istreambuf_iterator<char>(plugins)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("RenderSystem_GL3Plus"), std::string::npos);
    EXPECT_NE(text.find("PluginFolder=/"), std::string::npos);
}
