/*
 * Drives the full game in-process for scripted tests. The constructor sets silent audio, starts an
 * Xvfb display, enters a private game directory and makes the console. run() installs a frame hook
 * that walks the script, then starts the game, which blocks until it shuts down. The static
 * helpers fake mouse and keyboard input by calling GameManager's OIS handlers directly, with mouse
 * events built from one shared MouseState. They reach the game through GameManager's singleton.
 */
#include "gamedriver.h"

#include "console/ogreconsole.h"
#include "core/gamemanager.h"
#include "menus/gamescreens.h"
#include "xvfbdisplay.h"

#include <Ogre.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgreTrays.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
    // File-scope, so each event carries the position the previous helper call left, and relative
    // motion is derived from it.
    OIS::MouseState mouseState;   // what the injected mouse reports

    // Refreshes the state's width and height from the render window at each call, then wraps the
    // state in an event with no device.
    OIS::MouseEvent mouseEvent()
    {
        Ogre::RenderWindow* window = GameManager::getSingletonPtr()->getRenderWindow();
        mouseState.width = static_cast<int>(window->getWidth());
        mouseState.height = static_cast<int>(window->getHeight());
        return OIS::MouseEvent(nullptr, mouseState);
    }
}

GameDriver::GameDriver()
    : current(0), stepFrames(0), stepStart(0), failed(false)
{
    // Sound runs on OpenAL Soft's silent output.
    setenv("ALSOFT_DRIVERS", "null", 1);
    // The display is made before the game directory and the console, and the destructor releases
    // it after them.
    display.reset(new XvfbDisplay(1280, 720));
    enterGameDirectory();
    console.reset(new OgreConsole(20, 50, false, nullptr, 0));
}

GameDriver::~GameDriver()
{
    // The game manager is deleted first, before the console and the display are released.
    delete GameManager::getSingletonPtr();
    console.reset();
    display.reset();
}

bool GameDriver::run(double secondsLimit)
{
    GameManager* game = GameManager::getSingletonPtr();
    // The hook runs once per rendered frame; it captures `this`, so it is cleared after start()
    // returns.
    game->setFrameHook([this, game, secondsLimit]()
    {
        if (current >= steps.size() || failed)
            return;
        const double now = game->getRoot()->getTimer()->getMilliseconds() / 1000.0;
        if (stepFrames == 0)
            stepStart = now;
        // A false result retries the step next frame, and true moves on and resets the frame
        // count. For example, a step that waits three frames sees framesInStep() as 0, 1 and 2 on
        // its calls.
        if (steps[current]())
        {
            ++current;
            stepFrames = 0;
        }
        else if (++stepFrames, now - stepStart > secondsLimit)
        {
            // The caller's check of run() fails the test; this says why.
            std::fprintf(stderr, "[GameDriver] step %zu did not finish in %g s\n", current, secondsLimit);
            // Set before requesting shutdown, so the frames rendered while shutting down return
            // early from the hook.
            failed = true;
            game->requestShutdown();
        }
    });
    // Blocks until the game shuts down, either through the script's Quit or through
    // requestShutdown above.
    game->start(GameScreens::install(*game));
    game->setFrameHook(nullptr);
    // False when a step timed out, or when the game ended before every step returned true.
    return !failed && current == steps.size();
}

GameState* GameDriver::top()
{
    const std::vector<GameState*>& stack = GameManager::getSingletonPtr()->getStateStack();
    // Null on an empty stack, such as before the first state is pushed.
    return stack.empty() ? nullptr : stack.back();
}

size_t GameDriver::stackSize()
{
    return GameManager::getSingletonPtr()->getStateStack().size();
}

OgreBites::TrayManager* GameDriver::trays()
{
    return GameManager::getSingletonPtr()->getTrayManager();
}

void GameDriver::moveMouse(int x, int y, int wheel)
{
    // Relative motion is the difference from the last absolute position. For example, moving from
    // (100, 50) to (130, 40) reports rel (30, -10).
    mouseState.X.rel = x - mouseState.X.abs;
    mouseState.Y.rel = y - mouseState.Y.abs;
    mouseState.X.abs = x;
    mouseState.Y.abs = y;
    // The wheel is reported for this one event only; it is zeroed after, so later events do not
    // repeat it.
    mouseState.Z.rel = wheel;
    GameManager::getSingletonPtr()->mouseMoved(mouseEvent());
    mouseState.Z.rel = 0;
}

void GameDriver::press(int x, int y)
{
    moveMouse(x, y);
    // Bit 0 is the left button, matching MB_Left; the move first puts the cursor at (x, y).
    mouseState.buttons |= 1;
    GameManager::getSingletonPtr()->mousePressed(mouseEvent(), OIS::MB_Left);
}

void GameDriver::release(int x, int y)
{
    // x and y are unused here: the press or a moveMouse has already placed the cursor.
    mouseState.buttons &= ~1;
    GameManager::getSingletonPtr()->mouseReleased(mouseEvent(), OIS::MB_Left);
}

void GameDriver::click(int x, int y)
{
    press(x, y);
    release(x, y);
}

bool GameDriver::clickWidget(const std::string& name)
{
    OgreBites::Widget* widget = trays()->getWidget(name);
    // A widget at TL_NONE is treated like a missing one.
    if (!widget || widget->getTrayLocation() == OgreBites::TL_NONE)
        return false;
    Ogre::OverlayElement* element = widget->getOverlayElement();
    Ogre::RenderWindow* window = GameManager::getSingletonPtr()->getRenderWindow();
    // The derived left and top are fractions of the window, while the width is in pixels. For
    // example, left 0.25 in a 1280-wide window with a 200-pixel widget gives x = 320 + 100 = 420.
    const int x = static_cast<int>(element->_getDerivedLeft() * window->getWidth() + element->getWidth() / 2);
    const int y = static_cast<int>(element->_getDerivedTop() * window->getHeight() + element->getHeight() / 2);
    click(x, y);
    return true;
}

bool GameDriver::clickSlider(const std::string& name, float value, float lowest, float highest)
{
    OgreBites::Widget* widget = trays()->getWidget(name);
    if (!dynamic_cast<OgreBites::Slider*>(widget) || widget->getTrayLocation() == OgreBites::TL_NONE)
        return false;
    // The handle's centre travels the track less the handle's width.
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    Ogre::OverlayElement* track = overlays.getOverlayElement(name + "/SliderTrack");
    Ogre::OverlayElement* handle = overlays.getOverlayElement(name + "/SliderTrack/SliderHandle");
    Ogre::RenderWindow* window = GameManager::getSingletonPtr()->getRenderWindow();
    // For example, a 200-pixel track with a 20-pixel handle gives run 180. Value 5 on 0..10 then
    // lands at the track's left + 10 + 90.
    const float run = track->getWidth() - handle->getWidth();
    const float x = track->_getDerivedLeft() * window->getWidth() + handle->getWidth() / 2 +
                    run * (value - lowest) / (highest - lowest);
    const float y = track->_getDerivedTop() * window->getHeight() + track->getHeight() / 2;
    // x is rounded to the nearest pixel; y is truncated, as in clickWidget.
    click(static_cast<int>(std::lround(x)), static_cast<int>(y));
    return true;
}

void GameDriver::clickInPlace()
{
    // The events carry no motion; the position stays where the last helper left it.
    mouseState.X.rel = mouseState.Y.rel = 0;
    mouseState.buttons |= 1;
    GameManager::getSingletonPtr()->mousePressed(mouseEvent(), OIS::MB_Left);
    mouseState.buttons &= ~1;
    GameManager::getSingletonPtr()->mouseReleased(mouseEvent(), OIS::MB_Left);
}

void GameDriver::keyDown(OIS::KeyCode key)
{
    // Key events carry no text character and no device.
    GameManager::getSingletonPtr()->keyPressed(OIS::KeyEvent(nullptr, key, 0));
}

void GameDriver::keyUp(OIS::KeyCode key)
{
    GameManager::getSingletonPtr()->keyReleased(OIS::KeyEvent(nullptr, key, 0));
}

void GameDriver::savePicture(const std::string& name)
{
    // Nothing is captured when the variable is unset or empty, so ordinary runs write no files.
    const char* dir = std::getenv("RAVELIN_PICTURES_DIR");
    if (!dir || !*dir)
        return;
    Ogre::RenderWindow* window = GameManager::getSingletonPtr()->getRenderWindow();
    Ogre::Image picture(Ogre::PF_BYTE_RGB, window->getWidth(), window->getHeight());
    window->copyContentsToMemory(picture.getPixelBox(), Ogre::RenderTarget::FB_AUTO);
    savePicture(picture, name);
}

void GameDriver::savePicture(const Ogre::Image& image, const std::string& name)
{
    // Checked again because this overload is also called directly.
    const char* dir = std::getenv("RAVELIN_PICTURES_DIR");
    if (!dir || !*dir)
        return;
    Ogre::Image picture(image);
    // Integer scaling: 1280 x 720 becomes 853 x 480.
    picture.resize(image.getWidth() * 2 / 3, image.getHeight() * 2 / 3, Ogre::Image::FILTER_BILINEAR);
    const std::string path = std::string(dir) + "/" + name;
    picture.save(path);
    std::printf("[GameDriver] wrote %s\n", path.c_str());
}
