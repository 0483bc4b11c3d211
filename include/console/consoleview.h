// ConsoleView: the console as a state shows it. Two overlays ("Overlay/Info"
// with the input line, "Overlay/Console" with the scroll-back) toggled by the
// grave-accent key; typed characters build the input line, Return runs it,
// Backspace deletes, Up recalls the last command; while open the scroll-back
// is redrawn every 30 frames. Each state that shows the console holds one
// view as a member and feeds it from its own handlers; the input line lives
// as long as the state, the overlays belong to the overlay manager.
#pragma once

#include <OIS.h>

#include <string>

namespace Ogre
{
    class Overlay;
    class OverlayElement;
    class OverlayManager;
}
class OgreConsole;

class ConsoleView
{
public:
    ConsoleView();

    // On the state's enter: look the overlays up, close the console and
    // reset the counter; the input line keeps its text.
    void enter(Ogre::OverlayManager* overlayManager);

    // Return true when the view took the event, so the state must not act
    // on it (everything while open; the toggle key while closed).
    bool keyPressed(const OIS::KeyEvent& event);
    bool keyReleased(const OIS::KeyEvent& event);

    void update();
    void hide();

    bool isOpen() const { return consoleOpen; }
    // The key that opens and closes the console (grave accent until set).
    void setToggleKey(OIS::KeyCode key) { toggleKey = key; }
    const std::string& getCommandLine() const { return commandLine; }

    // Whether a typed character may enter the input line.
    static bool isAccepted(unsigned int character);

private:
    void showCommandLine();

    OgreConsole*          console;          // the console singleton; not owned
    std::string           commandLine;      // the line being typed
    OIS::KeyCode          toggleKey = OIS::KC_GRAVE;   // opens and closes it
    bool                  consoleOpen;      // shown, and takes the keyboard
    int                   frameCounter;     // frames since the last refresh while open
    Ogre::Overlay*        infoOverlay;      // "Overlay/Info"; owned by the overlay manager
    Ogre::OverlayElement* instructionText;  // "Info/Instruction", shows commandLine
    Ogre::Overlay*        consoleOverlay;   // "Overlay/Console"; owned by the overlay manager
    Ogre::OverlayElement* consoleText;      // "Console/ConsoleText", shows the scroll-back
};
