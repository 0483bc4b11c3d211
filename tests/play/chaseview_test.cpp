// The view from the car, in a real window: in the race's own chase view
// each player car leaves most of the screen to the road and nothing of it
// reaches above the horizon (measured by rendering the start frame with and
// without the player's car); V cycles the chase views, F the frame
// statistics. When RAVELIN_PICTURES_DIR names a directory the start frames
// are saved there as "chaseview_<car>.png".
#include "gamedriver.h"

#include "menus/carselectstate.h"
#include "menus/mainmenustate.h"
#include "menus/pausestate.h"
#include "race/car.h"
#include "race/playstate.h"
#include "core/gamemanager.h"

#include <Ogre.h>
#include <OgreTrays.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
    Ogre::Image grab()
    {
        Ogre::RenderWindow* window = GameManager::getSingletonPtr()->getRenderWindow();
        Ogre::Image picture(Ogre::PF_BYTE_RGB, window->getWidth(), window->getHeight());
        window->copyContentsToMemory(picture.getPixelBox(), Ogre::RenderTarget::FB_AUTO);
        return picture;
    }

    // Shows or hides every entity of a car (body and wheels).
    void showCar(Car* car, bool visible)
    {
        std::vector<Ogre::SceneNode*> nodes = { car->getChassisNode() };
        for (int i = 0; i < Car::WHEEL_COUNT; ++i)
            nodes.push_back(car->getWheelNode(i));
        for (Ogre::SceneNode* node : nodes)
            for (Ogre::MovableObject* object : node->getAttachedObjects())
                if (object->getMovableType() == "Entity")
                    object->setVisible(visible);
    }

    // Screen row of the horizon: a far point straight ahead of the camera at
    // its own height.
    float horizonRow(Ogre::Camera* camera, unsigned int height)
    {
        Ogre::Vector3 ahead = camera->getDerivedDirection();
        ahead.y = 0.0f;
        const Ogre::Vector3 far = camera->getDerivedPosition() + ahead.normalisedCopy() * 500.0f;
        const Ogre::Vector3 ndc = camera->getProjectionMatrix() * (camera->getViewMatrix() * far);
        return (1.0f - ndc.y) * 0.5f * height;
    }

    struct Coverage
    {
        double fraction = 0;   // of the window's pixels that the car changes
        int    topRow = -1;    // highest changed row; -1 when none
    };

    Coverage compare(const Ogre::Image& with, const Ogre::Image& without)
    {
        Coverage c;
        long changed = 0;
        for (uint32_t y = 0; y < with.getHeight(); ++y)
            for (uint32_t x = 0; x < with.getWidth(); ++x)
            {
                const Ogre::ColourValue a = with.getColourAt(x, y, 0), b = without.getColourAt(x, y, 0);
                if (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.06f)
                {
                    ++changed;
                    if (c.topRow < 0)
                        c.topRow = static_cast<int>(y);
                }
            }
        c.fraction = static_cast<double>(changed) / (with.getWidth() * with.getHeight());
        return c;
    }

    void savePicture(const Ogre::Image& image, const std::string& name)
    {
        const char* dir = std::getenv("RAVELIN_PICTURES_DIR");
        if (!dir || !*dir)
            return;
        Ogre::Image picture(image);
        picture.resize(image.getWidth() / 2, image.getHeight() / 2, Ogre::Image::FILTER_BILINEAR);
        const std::string path = (std::filesystem::path(dir) / name).string();
        picture.save(path);
        std::printf("[chaseview_test] wrote %s\n", path.c_str());
    }

    size_t bottomLeftWidgets()
    {
        return GameDriver::trays()->getWidgets(OgreBites::TL_BOTTOMLEFT).size();
    }
}

TEST(ChaseView, EveryPlayerCarLeavesTheRoadInViewAndVAndFCycle)
{
    GameDriver game;
    const char* const cars[3] = { "car1", "car2", "car3" };
    Ogre::Image starts[3];   // each race's start frame with the player's car
    for (int index = 0; index < 3; ++index)
    {
        Ogre::Image& with = starts[index];
        game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() &&
                              GameDriver::clickWidget("Start"); });
        game.then([&game, index]
        {
            if (GameDriver::top() != CarSelectState::getSingletonPtr() || game.framesInStep() < 10)
                return false;
            static_cast<OgreBites::SelectMenu*>(GameDriver::trays()->getWidget("CarMenu"))->selectItem(index);
            return GameDriver::clickWidget("Apply");
        });
        // The start: the player's car settled on its wheels; the computer's
        // car is hidden in both frames, so only the player's car differs.
        game.then([&game] { return GameDriver::top() == PlayState::getSingletonPtr() && game.framesInStep() >= 40; });
        game.then([]
        {
            PlayState* race = PlayState::getSingletonPtr();
            showCar(race->getAICar(), false);
            return true;
        });
        game.then([&with]
        {
            with = grab();
            showCar(PlayState::getSingletonPtr()->getUserCar(), false);
            return true;
        });
        game.then([&with, cars, index]
        {
            PlayState* race = PlayState::getSingletonPtr();
            EXPECT_EQ(race->getCarName(), cars[index]);
            const Ogre::Image without = grab();
            showCar(race->getUserCar(), true);
            const Coverage c = compare(with, without);
            const float horizon = horizonRow(race->getCamera(), with.getHeight());
            std::printf("[ chase view ] %s: the car covers %.1f %% of the screen, its top row %d, horizon row %.0f\n",
                        cars[index], 100.0 * c.fraction, c.topRow, horizon);
            EXPECT_GT(c.fraction, 0.01) << cars[index] << ": the car is not in view";
            EXPECT_LE(c.fraction, 1.0 / 3.0) << cars[index];
            EXPECT_GT(c.topRow, horizon) << cars[index] << ": the car reaches above the horizon";
            savePicture(with, std::string("chaseview_") + cars[index] + ".png");
            return true;
        });

        if (index == 0)
        {
            // V: the race's own view, then two further back and higher, then back.
            game.then([]
            {
                PlayState* race = PlayState::getSingletonPtr();
                Ogre::Camera* camera = race->getCamera();
                Ogre::SceneNode* chassis = race->getUserCar()->getChassisNode();
                auto eye = [&] { return chassis->convertWorldToLocalPosition(camera->getDerivedPosition()); };
                EXPECT_EQ(0, race->getChaseView());
                const Ogre::Vector3 first = eye();
                EXPECT_TRUE(first.positionEquals(Ogre::Vector3(0, 0.6f, -1.4f), 0.01f)) << first;
                Ogre::Vector3 last = first;
                for (int view = 1; view < 3; ++view)
                {
                    GameDriver::keyDown(OIS::KC_V);
                    GameDriver::keyUp(OIS::KC_V);
                    EXPECT_EQ(view, race->getChaseView());
                    const Ogre::Vector3 now = eye();
                    EXPECT_LT(now.z, last.z - 1.0f) << "view " << view << " is not further back";
                    EXPECT_GT(now.y, last.y + 0.3f) << "view " << view << " is not higher";
                    last = now;
                }
                GameDriver::keyDown(OIS::KC_V);
                GameDriver::keyUp(OIS::KC_V);
                EXPECT_TRUE(eye().positionEquals(first, 0.01f));
                // Minus still gives the free camera and takes it back.
                GameDriver::keyDown(OIS::KC_MINUS);
                GameDriver::keyUp(OIS::KC_MINUS);
                EXPECT_TRUE(race->isFreeCamera());
                GameDriver::keyDown(OIS::KC_MINUS);
                GameDriver::keyUp(OIS::KC_MINUS);
                EXPECT_FALSE(race->isFreeCamera());
                EXPECT_TRUE(eye().positionEquals(first, 0.01f));

                // F: the statistics, then the advanced panel with them, then nothing.
                const size_t before = bottomLeftWidgets();
                GameDriver::keyDown(OIS::KC_F);
                GameDriver::keyUp(OIS::KC_F);
                EXPECT_TRUE(GameDriver::trays()->areFrameStatsVisible());
                EXPECT_EQ(before + 1, bottomLeftWidgets());
                GameDriver::keyDown(OIS::KC_F);
                GameDriver::keyUp(OIS::KC_F);
                EXPECT_TRUE(GameDriver::trays()->areFrameStatsVisible());
                EXPECT_EQ(before + 2, bottomLeftWidgets());
                GameDriver::keyDown(OIS::KC_F);
                GameDriver::keyUp(OIS::KC_F);
                EXPECT_FALSE(GameDriver::trays()->areFrameStatsVisible());
                EXPECT_EQ(before, bottomLeftWidgets());
                return true;
            });
        }

        game.then([] { GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
        game.then([] { return GameDriver::top() == PauseState::getSingletonPtr() &&
                              GameDriver::clickWidget("Quit"); });
    }
    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() &&
                          GameDriver::clickWidget("Quit"); });
    EXPECT_TRUE(game.run(300));
}
