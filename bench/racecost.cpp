// Where a race frame's time goes: the game in-process on the real engine in
// a real 1280 x 720 window under a private Xvfb (Mesa's software renderer),
// the first race from the chase camera at the start line, the cars standing.
// The same frame is timed with one part of the picture switched off at a
// time (the sky, the grass, the trees, the stands, the HUD ...), the
// variants taking turns round after round so that the machine's load falls
// on all of them alike. Prints, per variant, the median frame time and the
// median processor time per frame (all threads), and what switching the
// part off saved.
//   bench_racecost [rounds, default 6] [frames per variant and round, default 30]
#include "gamedriver.h"
#include "plaindrawing.h"
#include "timing.h"

#include "core/gamemanager.h"
#include "menus/carselectstate.h"
#include "menus/mainmenustate.h"
#include "menus/pausestate.h"
#include "racescreen/playstate.h"
#include "scene/draworder.h"
#include "scene/farsky.h"

#include <Ogre.h>
#include <OgreOverlay.h>
#include <OgreOverlayManager.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <time.h>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    Ogre::SceneManager* scene()
    {
        return GameManager::getSingletonPtr()->getRoot()->getSceneManager("ST_GENERIC");
    }

    Ogre::Entity* trackEntity()
    {
        Ogre::SceneNode* node = scene()->getSceneNode("I'm Track");
        return node->numAttachedObjects() ? dynamic_cast<Ogre::Entity*>(node->getAttachedObject(0)) : nullptr;
    }

    // Shows or hides the parts of the track drawn with the named materials.
    void showTrackParts(const std::set<std::string>& materials, bool visible)
    {
        Ogre::Entity* track = trackEntity();
        for (size_t i = 0; track && i < track->getNumSubEntities(); ++i)
        {
            Ogre::SubEntity* part = track->getSubEntity(i);
            if (materials.count(part->getMaterialName()))
                part->setVisible(visible);
        }
    }

    // Every entity but the track: the cars, the ammunition boxes.
    void showOtherEntities(bool visible)
    {
        Ogre::Entity* track = trackEntity();
        for (const auto& entry : scene()->getMovableObjects("Entity"))
            if (entry.second != track && entry.second->getParentSceneNode())
                entry.second->setVisible(visible);
    }

    std::vector<Ogre::Overlay*> hiddenOverlays;

    // Shows again or hides the shown overlays whose names hold `part` (all
    // of them for an empty `part`).
    void showOverlays(bool visible, const std::string& part = "")
    {
        if (!visible)
        {
            hiddenOverlays.clear();
            Ogre::OverlayManager::OverlayMapIterator it = Ogre::OverlayManager::getSingleton().getOverlayIterator();
            while (it.hasMoreElements())
            {
                Ogre::Overlay* overlay = it.getNext();
                if (overlay->isVisible() && overlay->getName().find(part) != std::string::npos)
                {
                    overlay->hide();
                    hiddenOverlays.push_back(overlay);
                }
            }
        }
        else
            for (Ogre::Overlay* overlay : hiddenOverlays)
                overlay->show();
    }

    // The frame as it was drawn before the draw order and the far-plane sky:
    // the engine's sky box drawn first, everything at the default priority.
    void drawnAsBefore(bool on)
    {
        static PlainDrawing plain;
        if (on)
            plain.on(scene());
        else
            plain.off();
    }

    // The track's textures filtered bilinear, and back to each one's own
    // filtering (not every one is trilinear: a picture without mipmaps
    // read trilinear comes out white).
    void bilinear(bool on)
    {
        struct Saved
        {
            Ogre::TextureUnitState* unit;
            Ogre::FilterOptions     min, mag, mip;
        };
        static std::vector<Saved> saved;
        if (!on)
        {
            for (const Saved& s : saved)
                s.unit->setTextureFiltering(s.min, s.mag, s.mip);
            saved.clear();
            return;
        }
        Ogre::Entity* track = trackEntity();
        for (size_t i = 0; track && i < track->getNumSubEntities(); ++i)
            for (Ogre::TextureUnitState* unit : track->getSubEntity(i)->getMaterial()->getTechnique(0)->getPass(0)->getTextureUnitStates())
            {
                saved.push_back({unit, unit->getTextureFiltering(Ogre::FT_MIN), unit->getTextureFiltering(Ogre::FT_MAG),
                                 unit->getTextureFiltering(Ogre::FT_MIP)});
                unit->setTextureFiltering(Ogre::TFO_BILINEAR);
            }
    }

    std::vector<Ogre::uint8> grabFrame()
    {
        Ogre::RenderWindow* window = GameManager::getSingletonPtr()->getRenderWindow();
        std::vector<Ogre::uint8> pixels(window->getWidth() * window->getHeight() * 3);
        Ogre::PixelBox box(window->getWidth(), window->getHeight(), 1, Ogre::PF_BYTE_RGB, pixels.data());
        window->copyContentsToMemory(box, box);
        return pixels;
    }

    // The two frames side by side, each at half size, into a PNG.
    void writeSideBySide(const std::vector<Ogre::uint8>& left, const std::vector<Ogre::uint8>& right,
                         const std::string& file)
    {
        Ogre::RenderWindow* window = GameManager::getSingletonPtr()->getRenderWindow();
        const Ogre::uint32 w = window->getWidth(), h = window->getHeight();
        std::vector<Ogre::uint8> both(2 * w * h * 3);
        for (Ogre::uint32 y = 0; y < h; ++y)
        {
            std::copy_n(&left[y * w * 3], w * 3, &both[(y * 2 * w) * 3]);
            std::copy_n(&right[y * w * 3], w * 3, &both[(y * 2 * w + w) * 3]);
        }
        Ogre::Image image(Ogre::PF_BYTE_RGB, 2 * w, h);
        std::copy(both.begin(), both.end(), image.getData());
        image.resize(w, h / 2);
        image.save(file);
    }

    struct Variant
    {
        std::string name;
        std::function<void(bool)> switchOff;   // true: off; false: back on
        std::vector<double> frames, processor;
    };

    std::vector<Variant> variants()
    {
        const std::set<std::string> grass = {"Ravelin/Track/Grass"};
        const std::set<std::string> verge = {"Ravelin/Track/Verge"};
        const std::set<std::string> road = {"Ravelin/Track/Asphalt", "Ravelin/Track/Kerb", "Ravelin/Track/Checker"};
        const std::set<std::string> walls = {"Ravelin/Track/Wall", "Ravelin/Track/WallTop", "Ravelin/Track/Banner"};
        const std::set<std::string> trees = {"Ravelin/Track/Bark", "Ravelin/Track/Leaves"};
        const std::set<std::string> stands = {"Ravelin/Track/Crowd", "Ravelin/Track/Concrete", "Ravelin/Track/Steel",
                                              "Ravelin/Track/Garage"};
        std::vector<Variant> list;
        list.push_back({"everything", [](bool) {}, {}, {}});
        list.push_back({"drawn as before", drawnAsBefore, {}, {}});
        list.push_back({"no sky", [](bool off)
        {
            scene()->getSceneNode(FarSky::NODE_NAME)->setVisible(!off);
        }, {}, {}});
        auto parts = [&](const char* name, std::set<std::string> materials)
        {
            list.push_back({name, [materials](bool off) { showTrackParts(materials, !off); }, {}, {}});
        };
        parts("no grass", grass);
        parts("no verge", verge);
        parts("no road", road);
        parts("no walls", walls);
        parts("no trees", trees);
        parts("no stands", stands);
        list.push_back({"no cars, boxes", [](bool off) { showOtherEntities(!off); }, {}, {}});
        list.push_back({"bilinear track", bilinear, {}, {}});
        list.push_back({"no HUD", [](bool off) { showOverlays(!off); }, {}, {}});
        // The HUD's parts: its trays with their widgets, the mouse pointer,
        // the car's dot on the mini-map.
        const std::pair<const char*, const char*> trays[] = {
            {"no map", "Initial/TopRightTray"}, {"no hit points", "Initial/TopLeftTray"},
            {"no speed, ammo", "Initial/BottomRightTray"}};
        for (const auto& tray : trays)
        {
            const std::string element = tray.second;
            list.push_back({tray.first, [element](bool off)
            {
                Ogre::OverlayElement* e = Ogre::OverlayManager::getSingleton().getOverlayElement(element);
                if (off)
                    e->hide();
                else
                    e->show();
            }, {}, {}});
        }
        list.push_back({"map apart", [](bool on) { PlayState::getSingletonPtr()->getHud().setMapMerged(!on); }, {}, {}});
        list.push_back({"no pointer", [](bool off) { showOverlays(!off, "CursorLayer"); }, {}, {}});
        list.push_back({"no map dot", [](bool off) { showOverlays(!off, "dotLayer"); }, {}, {}});
        list.push_back({"nothing", [](bool off)
        {
            scene()->getSceneNode(FarSky::NODE_NAME)->setVisible(!off);
            Ogre::Entity* track = trackEntity();
            if (track)
                track->setVisible(!off);
            showOtherEntities(!off);
            showOverlays(!off);
        }, {}, {}});
        return list;
    }
}

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // each figure shows as it is measured, piped or not
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6;
    const int framesEach = argc > 2 ? std::max(5, std::atoi(argv[2])) : 30;
    const int settle = 3;   // frames after a switch before timing

    std::vector<Variant> list = variants();
    size_t round = 0, index = 0;
    int frame = -1;
    Clock::time_point last;
    double lastProcessor = 0;

    GameDriver game;
    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() && GameDriver::clickWidget("Start"); });
    game.then([] { return GameDriver::top() == CarSelectState::getSingletonPtr(); });
    game.then([] { return GameDriver::clickWidget("Apply"); });
    game.then([] { return GameDriver::top() == PlayState::getSingletonPtr(); });
    game.then([&game] { return game.framesInStep() >= 90; });   // settle on the wheels
    // The mini-map merged with its tray and drawn apart, in the race (the
    // player's car stands, the map's corner of the picture is still): how
    // many of the map's pixels differ, and a picture.
    std::vector<Ogre::uint8> merged, apart;
    game.then([&game] { return game.framesInStep() >= 3; });
    game.then([&] { merged = grabFrame(); PlayState::getSingletonPtr()->getHud().setMapMerged(false); return true; });
    game.then([&game] { return game.framesInStep() >= 3; });
    game.then([&]
    {
        apart = grabFrame();
        PlayState::getSingletonPtr()->getHud().setMapMerged(true);
        Ogre::RenderWindow* window = GameManager::getSingletonPtr()->getRenderWindow();
        const size_t width = window->getWidth(), corner = 320;
        size_t differing = 0;
        int largest = 0;
        for (size_t y = 0; y < corner; ++y)
            for (size_t x = width - corner; x < width; ++x)
            {
                int d = 0;
                for (int c = 0; c < 3; ++c)
                {
                    const size_t i = (y * width + x) * 3 + c;
                    d = std::max(d, std::abs(int(merged[i]) - int(apart[i])));
                }
                differing += d > 2;
                largest = std::max(largest, d);
            }
        std::printf("mini-map merged with its tray and drawn apart: %zu of %zu pixels of its corner differ by more "
                    "than 2 of 255, by at most %d\n", differing, corner * corner, largest);
        if (const char* dir = std::getenv("RAVELIN_PICTURES_DIR"))
            writeSideBySide(apart, merged, std::string(dir) + "/racestate_map_apart_merged.png");
        return true;
    });
    // The same frame drawn both ways, with the race paused (nothing moves)
    // and every overlay hidden: how many pixels differ, and a picture.
    std::vector<Ogre::uint8> shipped, before;
    game.then([] { GameDriver::keyDown(OIS::KC_ESCAPE); GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
    game.then([] { return GameDriver::top() == PauseState::getSingletonPtr(); });
    // The pause menu holds its picture: each changed frame is asked for.
    game.then([&game] { showOverlays(false); GameManager::getSingletonPtr()->requestRedraw(); return game.framesInStep() >= 3; });
    game.then([&] { shipped = grabFrame(); drawnAsBefore(true); return true; });
    game.then([&game] { GameManager::getSingletonPtr()->requestRedraw(); return game.framesInStep() >= 3; });
    game.then([&]
    {
        before = grabFrame();
        drawnAsBefore(false);
        showOverlays(true);
        size_t differing = 0;
        int largest = 0;
        for (size_t i = 0; i < shipped.size(); i += 3)
        {
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::abs(int(shipped[i + c]) - int(before[i + c])));
            differing += d > 2;   // more than a rounding step, as the drawing test counts
            largest = std::max(largest, d);
        }
        std::printf("same frame drawn as before and as shipped: %zu of %zu pixels differ by more than 2 of 255, "
                    "by at most %d\n",
                    differing, shipped.size() / 3, largest);
        if (const char* dir = std::getenv("RAVELIN_PICTURES_DIR"))
            writeSideBySide(before, shipped, std::string(dir) + "/racestate_drawn_before_after.png");
        return true;
    });
    // Back to the race for the timed rounds.
    game.then([] { GameDriver::keyDown(OIS::KC_SPACE); GameDriver::keyUp(OIS::KC_SPACE); return true; });
    game.then([] { return GameDriver::top() == PlayState::getSingletonPtr(); });
    game.then([&game] { return game.framesInStep() >= 10; });
    game.then([&]
    {
        const Clock::time_point now = Clock::now();
        const double processNow = Timing::processMilliseconds();
        Variant& variant = list[index];
        if (frame < 0)
            variant.switchOff(true);
        else if (frame >= settle)
        {
            variant.frames.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            variant.processor.push_back(processNow - lastProcessor);
        }
        last = now;
        lastProcessor = processNow;
        if (++frame < settle + framesEach)
            return false;
        variant.switchOff(false);
        frame = -1;
        if (++index == list.size())
        {
            index = 0;
            std::printf("round %zu of %d done\n", round + 1, rounds);
            std::fflush(stdout);
            if (++round == static_cast<size_t>(rounds))
                return true;
        }
        return false;
    });
    game.then([] { GameDriver::keyDown(OIS::KC_ESCAPE); GameDriver::keyUp(OIS::KC_ESCAPE); return true; });
    game.then([] { return GameDriver::top() == PauseState::getSingletonPtr(); });
    game.then([] { return GameDriver::clickWidget("Quit"); });
    game.then([] { return GameDriver::top() == MainMenuState::getSingletonPtr() && GameDriver::clickWidget("Quit"); });

    if (!game.run(3600))
    {
        std::fprintf(stderr, "[bench_racecost] the script did not finish\n");
        return 1;
    }

    const double allFrame = Timing::median(list[0].frames), allProcessor = Timing::median(list[0].processor);
    std::printf("%-16s %12s %10s %16s %10s\n", "variant", "frame (ms)", "saved", "processor (ms)", "saved");
    for (const Variant& variant : list)
    {
        const double f = Timing::median(variant.frames), p = Timing::median(variant.processor);
        std::printf("%-16s %12.2f %9.0f%% %16.2f %9.0f%%\n", variant.name.c_str(), f,
                    allFrame > 0 ? 100 * (allFrame - f) / allFrame : 0, p,
                    allProcessor > 0 ? 100 * (allProcessor - p) / allProcessor : 0);
    }
    return 0;
}
