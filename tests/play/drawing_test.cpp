// How the race is drawn does not change what it shows: the sky drawn last on
// the far plane and the opaque scene drawn nearest-first give the picture
// of the engine's sky box drawn first with every surface at the default
// priority. Compared on the same paused frame, overlays hidden, looking in
// several directions (a mirrored or turned sky shows at once), and the
// draw order leaves transparent parts where they were. The mini-map merged
// with the middle of its tray looks as the two drawn apart, and the pause
// menu gets the tray's middle back.
#include "gamedriver.h"
#include "plaindrawing.h"

#include "core/gamemanager.h"
#include "menus/carselectstate.h"
#include "menus/mainmenustate.h"
#include "menus/pausestate.h"
#include "race/car.h"
#include "racescreen/playstate.h"
#include "scene/draworder.h"

#include <Ogre.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgrePanelOverlayElement.h>
#include <OgreTrays.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
    Ogre::SceneManager* scene()
    {
        return GameManager::getSingletonPtr()->getRoot()->getSceneManager("ST_GENERIC");
    }

    std::vector<Ogre::uint8> grabFrame()
    {
        Ogre::RenderWindow* window = GameManager::getSingletonPtr()->getRenderWindow();
        std::vector<Ogre::uint8> pixels(window->getWidth() * window->getHeight() * 3);
        Ogre::PixelBox box(window->getWidth(), window->getHeight(), 1, Ogre::PF_BYTE_RGB, pixels.data());
        window->copyContentsToMemory(box, box);
        return pixels;
    }

    // Share of pixels whose colour differs by more than a rounding step.
    double differingShare(const std::vector<Ogre::uint8>& a, const std::vector<Ogre::uint8>& b)
    {
        size_t differing = 0;
        for (size_t i = 0; i + 2 < a.size(); i += 3)
        {
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
            differing += d > 2;
        }
        return double(differing) / (a.size() / 3);
    }
}

TEST(RaceDrawing, LooksAsTheSkyBoxDrawnFirstInTheDefaultOrder)
{
    // Turns of the camera's node from where the chase camera looks (yaw,
    // pitch in degrees): ahead along the track, up into the sky, back over
    // the shoulder and down, to one side.
    const std::pair<float, float> turns[] = {{0, 0}, {30, 50}, {160, -15}, {-100, 10}};
    const size_t turnCount = sizeof(turns) / sizeof(turns[0]);

    GameDriver game;
    PlainDrawing plain;
    std::vector<Ogre::Overlay*> hidden;
    Ogre::SceneNode* cameraNode = nullptr;
    Ogre::Quaternion chaseOrientation;
    size_t turn = 0;
    std::vector<Ogre::uint8> shipped;
    std::vector<double> shares;

    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() && GameDriver::clickWidget("Start"); });
    game.then([] { return GameDriver::top() == CarSelectState::getSingletonPtr() && GameDriver::clickWidget("Apply"); });
    game.then([&] { return GameDriver::top() == PlayState::getSingletonPtr() && game.framesInStep() >= 30; });
    game.then([&]
    {
        // The cars are drawn first, but not their transparent parts: a
        // projectile (its glow is blended) under a car's node keeps its place.
        Car* car = PlayState::getSingletonPtr()->getUserCar();
        Ogre::Entity* glow = scene()->createEntity("BULLET.mesh");
        Ogre::SceneNode* node = car->getSuperNode()->createChildSceneNode();
        node->attachObject(glow);
        DrawOrder::drawFirst(car->getSuperNode());
        EXPECT_TRUE(glow->getSubEntity(0)->getMaterial()->isTransparent());
        EXPECT_FALSE(glow->getSubEntity(0)->isRenderQueuePrioritySet());
        node->detachAllObjects();
        scene()->destroyEntity(glow);
        scene()->destroySceneNode(node);

        GameDriver::keyDown(OIS::KC_ESCAPE);
        GameDriver::keyUp(OIS::KC_ESCAPE);
        return true;
    });
    game.then([&]
    {
        if (GameDriver::top() != PauseState::getSingletonPtr())
            return false;
        Ogre::OverlayManager::OverlayMapIterator it = Ogre::OverlayManager::getSingleton().getOverlayIterator();
        while (it.hasMoreElements())
        {
            Ogre::Overlay* overlay = it.getNext();
            if (overlay->isVisible())
            {
                overlay->hide();
                hidden.push_back(overlay);
            }
        }
        cameraNode = scene()->getCamera("PerspectiveCam")->getParentSceneNode();
        chaseOrientation = cameraNode->getOrientation();
        return true;
    });
    // For each turn: two frames to settle, one as drawn, one the plain way.
    for (size_t i = 0; i < turnCount; ++i)
    {
        // The pause menu holds its picture: each changed frame is asked for.
        game.then([&]
        {
            if (game.framesInStep() == 0)
            {
                cameraNode->setOrientation(chaseOrientation);
                cameraNode->yaw(Ogre::Degree(turns[turn].first), Ogre::Node::TS_WORLD);
                cameraNode->pitch(Ogre::Degree(turns[turn].second));
            }
            GameManager::getSingletonPtr()->requestRedraw();
            return game.framesInStep() >= 2;
        });
        game.then([&] { shipped = grabFrame(); plain.on(scene()); return true; });
        game.then([&] { GameManager::getSingletonPtr()->requestRedraw(); return game.framesInStep() >= 2; });
        game.then([&]
        {
            shares.push_back(differingShare(shipped, grabFrame()));
            plain.off();
            ++turn;
            return true;
        });
    }
    game.then([&]
    {
        cameraNode->setOrientation(chaseOrientation);
        for (Ogre::Overlay* overlay : hidden)
            overlay->show();
        return GameDriver::clickWidget("Quit");
    });
    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() && GameDriver::clickWidget("Quit"); });
    ASSERT_TRUE(game.run(120));

    ASSERT_EQ(shares.size(), turnCount);
    for (size_t i = 0; i < turnCount; ++i)
        EXPECT_LT(shares[i], 0.002) << "turn " << turns[i].first << ", " << turns[i].second << ": "
                                    << shares[i] * 100 << " % of the pixels differ";
}

TEST(RaceDrawing, MiniMapMergedWithItsTrayLooksAsDrawnApart)
{
    GameDriver game;
    std::vector<Ogre::uint8> merged, apart;
    size_t width = 0;
    auto tray = [] { return GameManager::getSingletonPtr()->getTrayManager()->getTrayContainer(OgreBites::TL_TOPRIGHT); };
    auto hud = [] { return &PlayState::getSingletonPtr()->getHud(); };

    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() && GameDriver::clickWidget("Start"); });
    game.then([] { return GameDriver::top() == CarSelectState::getSingletonPtr() && GameDriver::clickWidget("Apply"); });
    // The scene hidden (the background colour alone under the HUD), so that
    // nothing but the map can change the picture from frame to frame.
    game.then([&]
    {
        if (GameDriver::top() != PlayState::getSingletonPtr() || game.framesInStep() < 30)
            return false;
        scene()->getRootSceneNode()->setVisible(false);
        return true;
    });
    game.then([&] { return game.framesInStep() >= 2; });
    game.then([&]
    {
        EXPECT_TRUE(hud()->isMapMerged());
        EXPECT_TRUE(static_cast<Ogre::PanelOverlayElement*>(tray())->isTransparent());   // the tray's middle is in the map's picture
        merged = grabFrame();
        width = GameManager::getSingletonPtr()->getRenderWindow()->getWidth();
        hud()->setMapMerged(false);
        return true;
    });
    game.then([&] { return game.framesInStep() >= 2; });
    game.then([&]
    {
        apart = grabFrame();
        hud()->setMapMerged(true);
        scene()->getRootSceneNode()->setVisible(true);
        GameDriver::keyDown(OIS::KC_ESCAPE);
        GameDriver::keyUp(OIS::KC_ESCAPE);
        return true;
    });
    game.then([&]
    {
        if (GameDriver::top() != PauseState::getSingletonPtr())
            return false;
        EXPECT_FALSE(static_cast<Ogre::PanelOverlayElement*>(tray())->isTransparent());
        return GameDriver::clickWidget("Quit");
    });
    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() && GameDriver::clickWidget("Quit"); });
    ASSERT_TRUE(game.run(120));

    // The top-right corner: the map, its tray, a little of the scene.
    const size_t corner = 320;
    ASSERT_GE(width, corner);
    std::vector<Ogre::uint8> a, b;
    for (size_t y = 0; y < corner; ++y)
    {
        const size_t row = (y * width + width - corner) * 3;
        a.insert(a.end(), merged.begin() + row, merged.begin() + row + corner * 3);
        b.insert(b.end(), apart.begin() + row, apart.begin() + row + corner * 3);
    }
    EXPECT_LT(differingShare(a, b), 0.01);
}
