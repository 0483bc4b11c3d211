// The content's materials are fixed-function style so that both render
// systems draw them alike: the GL render system directly, GL3Plus through the
// shader generator. The preview tool renders the same views on a real window
// (its own Xvfb) with each; the two pictures must agree, and show something.
#include "gamefile.h"
#include "headlessgame.h"
#include "scratchdir.h"
#include "xvfbdisplay.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
// The preview tool is not game code: in sanitizer builds it runs without
// leak checks (the GL driver keeps per-process state).
std::string tool()
{
    return "ASAN_OPTIONS=detect_leaks=0:alloc_dealloc_mismatch=0 " + std::string(RAVELIN_GAME_DIR) +
           "/../tools/preview/ravelin_preview";
}

Ogre::Image loadAbsolute(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&data[0], data.size(), false, true));
    Ogre::Image img;
    img.load(stream, "png");
    return img;
}
}

class RenderSystems : public ::testing::TestWithParam<std::pair<const char*, const char*>>
{
};

TEST_P(RenderSystems, DrawTheSameContent)
{
    headless::sceneManager();
    XvfbDisplay display(1280, 720);
    ASSERT_TRUE(display.ok());
    const std::string mode = GetParam().first, what = GetParam().second;
    const ScratchDir folder("ravelin_rs_");
    const std::string base = folder.path() + "/" + mode;
    std::string cmdGl = tool() + " " + mode + " " + what + " " + base + "_gl.png > /dev/null 2>&1";
    std::string cmdGl3 = tool() + " --gl3 " + mode + " " + what + " " + base + "_gl3.png > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmdGl.c_str()), 0) << cmdGl;
    ASSERT_EQ(std::system(cmdGl3.c_str()), 0) << cmdGl3;
    Ogre::Image a = loadAbsolute(base + "_gl.png"), b = loadAbsolute(base + "_gl3.png");
    ASSERT_EQ(a.getWidth(), b.getWidth());
    ASSERT_EQ(a.getHeight(), b.getHeight());
    double diff = 0;
    Ogre::ColourValue lo(1, 1, 1), hi(0, 0, 0);
    size_t n = 0;
    for (size_t y = 0; y < a.getHeight(); y += 2)
        for (size_t x = 0; x < a.getWidth(); x += 2, ++n)
        {
            Ogre::ColourValue p = a.getColourAt(x, y, 0), q = b.getColourAt(x, y, 0);
            diff += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b);
            lo = Ogre::ColourValue(std::min(lo.r, p.r), std::min(lo.g, p.g), std::min(lo.b, p.b));
            hi = Ogre::ColourValue(std::max(hi.r, p.r), std::max(hi.g, p.g), std::max(hi.b, p.b));
        }
    EXPECT_LT(diff / (3.0 * n), 0.05) << mode << " " << what << ": the two render systems disagree";
    EXPECT_GT(hi.r - lo.r + hi.g - lo.g + hi.b - lo.b, 1.5f) << "the picture shows something";
}

INSTANTIATE_TEST_SUITE_P(Content, RenderSystems,
                         ::testing::Values(std::make_pair("car", "haloCar_v2.scene"),
                                           std::make_pair("car", "BrinCar_v2.scene"),
                                           std::make_pair("hud", "")),
                         // Named after what is drawn: "car_haloCar_v2", "hud".
                         [](const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info)
                         {
                             std::string name = info.param.first;
                             const std::string what = info.param.second;
                             if (!what.empty())
                                 name += "_" + what.substr(0, what.find('.'));
                             return name;
                         });
