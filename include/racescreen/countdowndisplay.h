// CountdownDisplay: the start's large numerals in the middle of the screen,
// 3, 2, 1 and GO, over the race and under the pause menu.
//
// Ownership, create() to destroy(): the overlay manager owns the layer and
// its two elements; destroy() removes them. Held by value by the race HUD,
// one race at a time.
#pragma once

#include <string>

namespace Ogre
{
    class Overlay;
    class OverlayContainer;
    class OverlayElement;
}

class CountdownDisplay
{
public:
    CountdownDisplay() = default;
    CountdownDisplay(const CountdownDisplay&) = delete;
    CountdownDisplay& operator=(const CountdownDisplay&) = delete;

    void create();
    void destroy();

    // 3, 2, 1: the numeral; 0: "GO"; anything else: nothing shown.
    void show(int number);
    void hide();
    // Out of sight while the pause menu is up, and back as it was.
    void setPaused(bool paused);

    // What stands on the screen now ("" when nothing does).
    const std::string& getText() const { return text; }
    static std::string textFor(int number);   // "3", "2", "1", "GO" or ""

private:
    Ogre::Overlay*          layer = nullptr;   // "CountdownLayer"
    Ogre::OverlayContainer* panel = nullptr;   // centred, holds the text
    Ogre::OverlayElement*   numeral = nullptr; // the text itself
    std::string             text;              // shown now; "" for nothing
    bool                    paused = false;
};
