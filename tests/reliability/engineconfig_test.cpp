// Damaged config/Ogre.cfg, restored the game's way into a root that loaded
// the game's plugin list (both GL render systems, on a private Xvfb). Each
// row either restores a configuration a window can be opened with, or is
// refused with exactly one line, after which the game shows the
// configuration dialog; never an exception out of the restore.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include <OgreRenderSystem.h>
#include <OgreRoot.h>

#include "core/gamemanager.h"
#include "corruption.h"
#include "xvfbdisplay.h"

namespace
{
    // The configuration the game ships, with one line replaced.
    std::string shipped(const std::string& line = "", const std::string& replacement = "")
    {
        std::string text =
            "Render System=OpenGL Rendering Subsystem\n"
            "\n"
            "[OpenGL Rendering Subsystem]\n"
            "Display Frequency=N/A\n"
            "FSAA=0\n"
            "Fixed Pipeline Enabled=Yes\n"
            "Full Screen=No\n"
            "RTT Preferred Mode=FBO\n"
            "VSync=No\n"
            "Video Mode=1280 x  720\n"
            "sRGB Gamma Conversion=No\n";
        if (!line.empty())
        {
            const size_t at = text.find(line);
            EXPECT_NE(std::string::npos, at) << line;
            text.replace(at, line.size(), replacement);
        }
        return text;
    }
}

TEST(CorruptEngineConfig, RestoresAUsableConfigurationOrRefusesWithOneLine)
{
    XvfbDisplay display;
    ASSERT_TRUE(display.ok());

    const std::string mode = "Video Mode=1280 x  720";
    struct Row { const char* what; bool exists; std::string text; bool restores; const char* said = ""; };
    const Row rows[] = {
        { "missing",               false, "",                                                     false },
        { "empty",                 true,  "",                                                     false },
        { "binary garbage",        true,  reliability::garbage(4096, 3),                          false },
        { "truncated",             true,  shipped().substr(0, 30),                                false },
        { "100 kB render system",  true,  "Render System=" + std::string(100000, 'G') + "\n",     false },
        { "unknown render system", true,  shipped("OpenGL Rendering Subsystem\n",
                                                  "Direct3D7 Rendering Subsystem\n"),             false },
        { "unknown option",        true,  shipped("VSync=No", "Frobnicate=Yes"),                  false },
        // anything but "Yes" opens a window
        { "odd full screen value", true,  shipped("Full Screen=No", "Full Screen=Perhaps"),       true },
        { "impossible video mode", true,  shipped(mode, "Video Mode= 99999 x 1"),                 false },
        { "negative video mode",   true,  shipped(mode, "Video Mode=-5 x -7"),                    false },
        { "garbage video mode",    true,  shipped(mode, "Video Mode=@@garbage##"),                false },
        { "100 kB video mode",     true,  shipped(mode, "Video Mode=" + std::string(100000, '9')), false },
        // no menu fits a window smaller than 800 x 600
        { "tiny video mode",       true,  shipped(mode, "Video Mode=64 x 64"),                    false },
        { "too narrow video mode", true,  shipped(mode, "Video Mode=799 x 600"),                  false },
        // the engine would read a name with spaces as an unknown option:
        // the line is named
        { "spaces around =",       true,  shipped(mode, "Video Mode = 64 x 64"),                  false,
          "line 10 'Video Mode = 64 x 64' is not understood" },
        { "line without =",        true,  shipped("VSync=No", "VSync No"),                        false,
          "line 9 'VSync No' is not understood" },
        // a window of any sensible size opens, listed by the screen or not
        { "unlisted video mode",   true,  shipped(mode, "Video Mode=1000 x 700"),                 true },
        { "smallest video mode",   true,  shipped(mode, "Video Mode=800 x 600"),                  true },
        { "shipped",               true,  shipped(),                                              true },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        const std::string path = row.exists ? dir.write("Ogre.cfg", row.text) : dir.path() + "/Ogre.cfg";
        LogCapture log;
        std::unique_ptr<Ogre::Root> root(new Ogre::Root(RAVELIN_GAME_DIR "/config/Plugins.cfg", path, ""));
        ASSERT_EQ(2u, root->getAvailableRenderers().size());

        bool restored = false;
        EXPECT_NO_THROW(restored = GameManager::restoreSavedConfig(root.get(), path));
        EXPECT_EQ(row.restores, restored);
        EXPECT_EQ(row.restores ? 0 : 1, log.count("[GameManager] ")) << log.all();
        if (*row.said)
        {
            EXPECT_NE(std::string::npos, log.all().find(row.said)) << log.all();
        }
        if (restored)
        {
            ASSERT_NE(nullptr, root->getRenderSystem());
            EXPECT_EQ("", root->getRenderSystem()->validateConfigOptions());
        }
    }
}
