// GameDriver: runs the whole game in-process (game manager, loading state,
// main menu ...) in a real window under a private Xvfb, and feeds it a
// script. Each step runs inside the game manager's frame hook, after a frame
// has rendered, and is repeated every frame until it returns true; input is
// injected through the game manager's own OIS handlers, so it reaches the
// top state exactly as captured input does. The last step should leave
// through the main menu's "Quit" so that start() returns.
#pragma once

#include <OIS.h>

namespace Ogre { class Image; }

#include <functional>
#include <memory>
#include <string>
#include <vector>

class XvfbDisplay;
class GameState;
class OgreConsole;
namespace OgreBites { class TrayManager; class Widget; }

class GameDriver
{
public:
    typedef std::function<bool()> Step;

    GameDriver();
    ~GameDriver();

    void then(Step step) { steps.push_back(std::move(step)); }
    // Runs the game until it ends; false when the script did not finish
    // (a step waited for more than `secondsLimit` seconds, which it prints
    // to standard error).
    bool run(double secondsLimit = 60);

    // ---- helpers for steps
    static GameState* top();
    static size_t stackSize();
    static OgreBites::TrayManager* trays();

    static void moveMouse(int x, int y, int wheel = 0);
    static void press(int x, int y);
    static void release(int x, int y);
    static void click(int x, int y);
    // Press and release where the mouse already is (no motion event).
    static void clickInPlace();
    // Clicks the middle of a tray widget; false when there is no such widget.
    static bool clickWidget(const std::string& name);
    // Clicks the track of the slider `name`, running from `lowest` to
    // `highest`, where `value` lies; false when there is no such slider.
    static bool clickSlider(const std::string& name, float value, float lowest, float highest);
    static void keyDown(OIS::KeyCode key);
    static void keyUp(OIS::KeyCode key);
    // Saves the window, scaled to two thirds, as `name` in the folder
    // RAVELIN_PICTURES_DIR names, when one is named (pictures for the docs).
    static void savePicture(const std::string& name);
    // The same for a picture already taken.
    static void savePicture(const Ogre::Image& image, const std::string& name);

    int framesInStep() const { return stepFrames; }

private:
    std::unique_ptr<XvfbDisplay> display;     // the private X server; owned
    std::unique_ptr<OgreConsole> console;     // the run's console; owned
    std::vector<Step>            steps;       // the script
    size_t                       current;     // index of the running step
    int                          stepFrames;  // frames spent in the running step
    double                       stepStart;   // seconds on the root's timer when the step began
    bool                         failed;      // a step ran out of frames
};
