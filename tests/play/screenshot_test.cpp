// The screenshot key in the race writes a real JPEG picture of the window.
// When RAVELIN_PICTURES_DIR names a directory, the same run also saves the
// pictures the notes show: car selection, the race and the result panel
// ("racestate_carselect.png", "racestate_race.png", "racestate_result.png").
#include "gamedriver.h"

#include "core/gamemanager.h"
#include "menus/carselectstate.h"
#include "menus/mainmenustate.h"
#include "menus/pausestate.h"
#include "race/car.h"
#include "race/raceworld.h"
#include "racescreen/playstate.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace
{
    using Clock = std::chrono::steady_clock;

    std::set<fs::path> screenshotFiles()
    {
        std::set<fs::path> files;
        for (const auto& entry : fs::directory_iterator(fs::current_path()))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind("screenshot", 0) == 0 && entry.path().extension() == ".jpg")
                files.insert(entry.path());
        }
        return files;
    }

    // Standard deviation of the grey level over a grid of sample points: a
    // blank or single-coloured frame has none.
    double greySpread(const Ogre::Image& image)
    {
        double sum = 0, sumSquares = 0;
        int count = 0;
        for (uint32_t y = 0; y < image.getHeight(); y += 8)
            for (uint32_t x = 0; x < image.getWidth(); x += 8)
            {
                const Ogre::ColourValue c = image.getColourAt(x, y, 0);
                const double grey = (c.r + c.g + c.b) / 3.0;
                sum += grey;
                sumSquares += grey * grey;
                ++count;
            }
        const double mean = sum / count;
        return std::sqrt(std::max(0.0, sumSquares / count - mean * mean));
    }

}

TEST(Screenshot, KeyWritesAJpegOfTheRace)
{
    GameDriver game;
    std::set<fs::path> before;
    fs::path written;
    Clock::time_point mark;

    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() &&
                          GameDriver::clickWidget("Start"); });
    // Car selection once the carousel has settled and the car has turned a little.
    game.then([&] { return GameDriver::top() == CarSelectState::getSingletonPtr() && game.framesInStep() >= 60; });
    game.then([] { GameDriver::savePicture("racestate_carselect.png"); return GameDriver::clickWidget("Apply"); });

    // The race: past the countdown, settled, then driven for a few seconds.
    game.then([] { return GameDriver::top() == PlayState::getSingletonPtr() &&
                          !PlayState::getSingletonPtr()->getRaceWorld()->isCountingDown(); });
    game.then([&] { return game.framesInStep() >= 30; });
    game.then([&] { GameDriver::keyDown(OIS::KC_W); mark = Clock::now(); return true; });
    game.then([&] { return Clock::now() - mark >= std::chrono::seconds(3); });
    game.then([&]
    {
        GameDriver::savePicture("racestate_race.png");
        before = screenshotFiles();
        GameDriver::keyDown(OIS::KC_SYSRQ);
        GameDriver::keyUp(OIS::KC_SYSRQ);
        const std::set<fs::path> after = screenshotFiles();
        for (const fs::path& file : after)
            if (!before.count(file))
                written = file;
        return true;
    });
    game.then([&]
    {
        EXPECT_FALSE(written.empty()) << "no new screenshot*.jpg in " << fs::current_path();
        if (written.empty())
            return true;
        EXPECT_EQ(written.filename().string().rfind("screenshot", 0), 0u);

        std::ifstream in(written, std::ios::binary);
        unsigned char magic[3] = { 0, 0, 0 };
        in.read(reinterpret_cast<char*>(magic), 3);
        EXPECT_EQ(magic[0], 0xFF);
        EXPECT_EQ(magic[1], 0xD8);
        EXPECT_EQ(magic[2], 0xFF);

        std::ifstream whole(written, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(bytes.data()), bytes.size()));
        Ogre::Image image;
        image.load(stream, "jpg");
        EXPECT_EQ(image.getWidth(), 1280u);
        EXPECT_EQ(image.getHeight(), 720u);
        // The race is on it: sky, track, cars and HUD, not an empty frame.
        EXPECT_GT(greySpread(image), 0.05);
        fs::remove(written);
        return true;
    });

    // The result panel: the player wins, the fireworks start.
    game.then([&]
    {
        GameDriver::keyUp(OIS::KC_W);
        PlayState::getSingletonPtr()->getUserCar()->message("Check255");
        mark = Clock::now();
        return true;
    });
    game.then([&] { return Clock::now() - mark >= std::chrono::milliseconds(1500); });
    game.then([] { GameDriver::savePicture("racestate_result.png"); return true; });

    game.then([] { GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
    game.then([] { return GameDriver::top() == PauseState::getSingletonPtr() &&
                          GameDriver::clickWidget("Quit"); });
    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() &&
                          GameDriver::clickWidget("Quit"); });
    EXPECT_TRUE(game.run(120));
}
