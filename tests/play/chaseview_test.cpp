// The view from the car, in a real window: how much of the screen each
// player car covers in the race's own chase view and whether it reaches
// above the horizon (measured by rendering the start frame with and without
// the player's car; held to a third at most and nothing above the horizon,
// printed and recorded as test properties). The cover counts the car's
// own pixels: a shadow on the road does not hide the road, so the car casts
// none in the two measuring frames (the count with its shadow is printed and
// recorded beside it). V cycles the chase views, F the frame statistics.
// When RAVELIN_PICTURES_DIR names a directory the start frames are saved
// there, two thirds of the window, as "chaseview_<car>.png" and, without the
// player's car, "chaseview_<car>_without.png".
#include "gamedriver.h"

#include "core/gamemanager.h"
#include "menus/carselectstate.h"
#include "menus/mainmenustate.h"
#include "menus/pausestate.h"
#include "race/car.h"
#include "racescreen/playstate.h"

#include <Ogre.h>
#include <OgreTrays.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
    // Draws the scene again as it stands, without swapping, and reads what
    // was drawn: two pictures taken this way in one frame differ only by
    // what the step changed in between (no clock, no HUD text, no smoke moves).
    Ogre::Image drawAndGrab()
    {
        Ogre::RenderWindow* window = GameManager::getSingletonPtr()->getRenderWindow();
        window->update(false);
        Ogre::Image picture(Ogre::PF_BYTE_RGB, window->getWidth(), window->getHeight());
        const Ogre::PixelBox box = picture.getPixelBox();
        window->copyContentsToMemory(box, box, Ogre::RenderTarget::FB_BACK);
        return picture;
    }

    // Every entity of a car: body and wheels.
    std::vector<Ogre::MovableObject*> carEntities(Car* car)
    {
        std::vector<Ogre::SceneNode*> nodes = { car->getChassisNode() };
        for (int i = 0; i < Car::WHEEL_COUNT; ++i)
            nodes.push_back(car->getWheelNode(i));
        std::vector<Ogre::MovableObject*> entities;
        for (Ogre::SceneNode* node : nodes)
            for (Ogre::MovableObject* object : node->getAttachedObjects())
                if (object->getMovableType() == "Entity")
                    entities.push_back(object);
        return entities;
    }

    void showCar(Car* car, bool visible)
    {
        for (Ogre::MovableObject* entity : carEntities(car))
            entity->setVisible(visible);
    }

    void castCarShadows(Car* car, bool cast)
    {
        for (Ogre::MovableObject* entity : carEntities(car))
            entity->setCastShadows(cast);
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

    size_t bottomLeftWidgets()
    {
        return GameDriver::trays()->getWidgets(OgreBites::TL_BOTTOMLEFT).size();
    }
}

TEST(ChaseView, StartFrameCoveragePerCarAndTheVAndFKeys)
{
    GameDriver game;
    const char* const cars[3] = { "car1", "car2", "car3" };
    for (int index = 0; index < 3; ++index)
    {
        game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() &&
                              GameDriver::clickWidget("Start"); });
        game.then([&game, index]
        {
            if (GameDriver::top() != CarSelectState::getSingletonPtr() || game.framesInStep() < 10)
                return false;
            static_cast<OgreBites::SelectMenu*>(GameDriver::trays()->getWidget("CarMenu"))->selectItem(index);
            return true;
        });
        // The choice is taken up by the next update; then Apply.
        game.then([cars, index]
        {
            Ogre::SceneNode* chosen = CarSelectState::getSingletonPtr()->getSelectedCar();
            return chosen && chosen->getName() == cars[index] && GameDriver::clickWidget("Apply");
        });
        // The start, the player's car settled on its wheels: the frame drawn
        // twice, with and without it.
        game.then([&game] { return GameDriver::top() == PlayState::getSingletonPtr() && game.framesInStep() >= 40; });
        game.then([cars, index]
        {
            PlayState* race = PlayState::getSingletonPtr();
            EXPECT_EQ(race->getCarName(), cars[index]);
            Car* car = race->getUserCar();
            const Ogre::Image with = drawAndGrab();
            showCar(car, false);
            const Ogre::Image without = drawAndGrab();
            showCar(car, true);
            // The car's own pixels: the same two frames with the car casting no shadow.
            castCarShadows(car, false);
            const Ogre::Image withNoShadow = drawAndGrab();
            showCar(car, false);
            const Ogre::Image withoutNoShadow = drawAndGrab();
            showCar(car, true);
            castCarShadows(car, true);
            const Coverage withShadow = compare(with, without);
            const Coverage c = compare(withNoShadow, withoutNoShadow);
            const float horizon = horizonRow(race->getCamera(), with.getHeight());
            std::printf("[ chase view ] %s: the car covers %.1f %% of the screen (%.1f %% with its shadow on the "
                        "road), its top row %d, horizon row %.0f (%u x %u)\n", cars[index], 100.0 * c.fraction,
                        100.0 * withShadow.fraction, c.topRow, horizon, with.getWidth(), with.getHeight());
            EXPECT_GT(c.fraction, 0.01) << cars[index] << ": the car is not in view";
            EXPECT_LE(c.fraction, 1.0 / 3.0) << cars[index] << ": the car covers more than a third of the screen";
            // The camera looks straight ahead from 0.6 above the chassis
            // origin: nothing of the car may stand higher than its eye.
            EXPECT_GT(c.topRow, horizon) << cars[index] << ": the car reaches above the horizon";
            ::testing::Test::RecordProperty(std::string("coverage_") + cars[index], std::to_string(c.fraction));
            ::testing::Test::RecordProperty(std::string("coverage_with_shadow_") + cars[index],
                                            std::to_string(withShadow.fraction));
            ::testing::Test::RecordProperty(std::string("above_horizon_rows_") + cars[index],
                                            std::to_string(std::max(0, static_cast<int>(horizon) - c.topRow)));
            GameDriver::savePicture(with, std::string("chaseview_") + cars[index] + ".png");
            GameDriver::savePicture(without, std::string("chaseview_") + cars[index] + "_without.png");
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

                // F: the frame rate alone, then the advanced panel under it,
                // then nothing.
                const size_t before = bottomLeftWidgets();
                GameDriver::keyDown(OIS::KC_F);
                GameDriver::keyUp(OIS::KC_F);
                EXPECT_TRUE(GameDriver::trays()->areFrameStatsVisible());
                EXPECT_EQ(before + 1, bottomLeftWidgets()) << "the first press shows the frame rate alone";
                GameDriver::keyDown(OIS::KC_F);
                GameDriver::keyUp(OIS::KC_F);
                EXPECT_TRUE(GameDriver::trays()->areFrameStatsVisible());
                EXPECT_EQ(before + 2, bottomLeftWidgets()) << "the second press adds the advanced panel";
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
