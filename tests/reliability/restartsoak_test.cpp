// Restart soak: the engine is restarted 20 times in one process, the way
// the main menu's "Apply Changes" does it, in a real window under Xvfb.
// Under `scripts/test.sh --sanitize` every pass runs with AddressSanitizer
// and leak detection. The resident memory after each restart is printed
// (and recorded as test properties) for docs/reliability.md; it is a
// measurement, not a pass/fail line.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

#include <OgreRenderSystem.h>
#include <OgreRoot.h>

#include "console/ogreconsole.h"
#include "core/gamemanager.h"
#include "menus/gamescreens.h"
#include "residentmemory.h"
#include "xvfbdisplay.h"

TEST(RestartSoak, TwentyEngineRestartsInOneProcess)
{
    const int RESTARTS = 20;
    const int FRAMES_PER_PASS = 5;   // main menu frames before the next restart

    XvfbDisplay display;
    ASSERT_TRUE(display.ok());
    enterGameDirectory();

    GameManager* game = GameManager::getSingletonPtr();
    std::unique_ptr<OgreConsole> console(new OgreConsole(20, 50, false, nullptr, 0));
    std::vector<long> resident;   // after pass 0 (the first start), 1, 2 ... RESTARTS
    int frames = 0;
    game->setFrameHook([&]() {
        if (++frames < FRAMES_PER_PASS)
            return;
        frames = 0;
        resident.push_back(residentKilobytes());
        if (static_cast<int>(resident.size()) <= RESTARTS)
            game->reconfigure(game->getRoot()->getRenderSystem()->getName(), Ogre::NameValuePairList());
        else
            game->requestShutdown();
    });
    game->start(GameScreens::install(*game));
    game->setFrameHook(nullptr);
    delete game;
    console.reset();

    ASSERT_EQ(static_cast<size_t>(RESTARTS + 1), resident.size()) << "a pass ended before its frames ran";
    for (size_t i = 0; i < resident.size(); ++i)
    {
        std::printf("[RestartSoak] resident memory after restart %zu: %ld kB\n", i, resident[i]);
        RecordProperty("rss_kb_restart_" + std::to_string(i), static_cast<int>(resident[i]));
    }
    std::printf("[RestartSoak] growth from restart 2 to %d: %.2f %%\n", RESTARTS,
                100.0 * (resident[RESTARTS] - resident[2]) / resident[2]);
}
