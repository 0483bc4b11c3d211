/*
 * Drives the on-screen console from keyboard events: a toggle key shows or hides the info and
 * console overlays, typed characters build a command line shown in the instruction text, Return
 * hands it to the console singleton, and Up recalls the last command. enter must run first,
 * because it looks up the overlay elements and the console that every other method uses. update
 * refreshes the console text periodically while the console is open.
 */
#include "console/consoleview.h"

#include "console/ogreconsole.h"

#include <OgreOverlay.h>
#include <OgreOverlayElement.h>
#include <OgreOverlayManager.h>

#include <cstring>

namespace
{
    const int REFRESH_FRAMES = 30;
    // Punctuation and space accepted on the command line besides lower-case letters and digits.
    const char* const SYMBOLS = "+!\"#%&/()=?[]\\*-_.:,; ";
}

ConsoleView::ConsoleView()
    : console(nullptr), consoleOpen(false), frameCounter(0),
      infoOverlay(nullptr), instructionText(nullptr), consoleOverlay(nullptr), consoleText(nullptr)
{
}

void ConsoleView::enter(Ogre::OverlayManager* overlayManager)
{
    infoOverlay     = overlayManager->getByName("Overlay/Info");
    instructionText = overlayManager->getOverlayElement("Info/Instruction");
    consoleOverlay  = overlayManager->getByName("Overlay/Console");
    consoleText     = overlayManager->getOverlayElement("Console/ConsoleText");
    if (!infoOverlay || !consoleOverlay)
        OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND,
                    "the console overlays \"Overlay/Info\" and \"Overlay/Console\" are missing",
                    "ConsoleView::enter");
    console = OgreConsole::getSingletonPtr();
    consoleOpen = false;
    frameCounter = 0;
    instructionText->setCaption(commandLine);
}

bool ConsoleView::isAccepted(unsigned int c)
{
    if (c >= 'a' && c <= 'z')
        return true;
    if (c >= '0' && c <= '9')
        return true;
    // Zero is excluded because strchr would find the string's own terminator, and values of 128
    // and above are refused before the int conversion; upper-case letters are not accepted.
    return c != 0 && c < 128 && std::strchr(SYMBOLS, static_cast<int>(c)) != nullptr;
}

bool ConsoleView::keyPressed(const OIS::KeyEvent& event)
{
    // While closed, presses are left to other listeners; while open, every press is consumed even
    // if its character is refused.
    if (!consoleOpen)
        return false;
    if (isAccepted(event.text))
    {
        commandLine += static_cast<char>(event.text);
        showCommandLine();
    }
    return true;
}

bool ConsoleView::keyReleased(const OIS::KeyEvent& event)
{
    if (!consoleOpen)
    {
        // Opening and closing happen on key release; any other key released while the console is
        // closed is not consumed.
        if (event.key != toggleKey)
            return false;
        consoleOpen = true;
        infoOverlay->show();
        consoleOverlay->show();
        return true;
    }

    if (event.key == toggleKey)
    {
        consoleOpen = false;
        infoOverlay->hide();
        consoleOverlay->hide();
        return true;
    }
    switch (event.key)
    {
    case OIS::KC_BACK:
        if (!commandLine.empty())
        {
            commandLine.erase(commandLine.size() - 1);
            showCommandLine();
        }
        break;
    case OIS::KC_RETURN:
    {
        console->print(commandLine);
        console->execute(commandLine);
        commandLine.clear();
        showCommandLine();
        // The output is refreshed at once so the result shows without waiting for update.
        consoleText->setCaption(console->getText());
        break;
    }
    case OIS::KC_UP:
        commandLine = console->recallLastCommand();
        showCommandLine();
        break;
    default:
        break;
    }
    return true;
}

void ConsoleView::update()
{
    if (!consoleOpen)
        return;
    // The caption is rebuilt on every 30th frame while open: the counter runs from 1 to 30 and is
    // reset when it passes 29.
    if (++frameCounter > REFRESH_FRAMES - 1)
    {
        consoleText->setCaption(console->getText());
        frameCounter = 0;
    }
}

void ConsoleView::hide()
{
    if (infoOverlay)
        infoOverlay->hide();
    if (consoleOverlay)
        consoleOverlay->hide();
}

void ConsoleView::showCommandLine()
{
    instructionText->setCaption(commandLine);
}
