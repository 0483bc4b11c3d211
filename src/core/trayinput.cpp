/*
 * Feeds OIS mouse input and gamepad directions to an OgreBites tray manager. The mouse functions
 * convert OIS events into OgreBites events and pass them on. The pad functions work through the
 * tray cursor: padStep moves it to the middle of the next or previous visible widget, padAdjust
 * changes the select menu or slider under it, and padClick clicks where it is. No state is kept
 * here; the cursor position inside the tray manager is what links the pad calls.
 */
#include "core/trayinput.h"

#include <OgreOverlayManager.h>
#include <OgreTrays.h>

#include <vector>

namespace
{
    // Left, middle and right are mapped by name; any other id is passed on as id + 1, so an id of
    // 3 becomes 4.
    unsigned char toButton(OIS::MouseButtonID id)
    {
        switch (id)
        {
        case OIS::MB_Left:   return OgreBites::BUTTON_LEFT;
        case OIS::MB_Middle: return OgreBites::BUTTON_MIDDLE;
        case OIS::MB_Right:  return OgreBites::BUTTON_RIGHT;
        default:             return static_cast<unsigned char>(id + 1);
        }
    }
}

// Positions are absolute window pixels and deltas come from OIS's relative movement; window id 0
// stands for the single game window.
OgreBites::MouseMotionEvent TrayInput::toMotionEvent(const OIS::MouseEvent& event)
{
    OgreBites::MouseMotionEvent out;
    out.type = OgreBites::MOUSEMOTION;
    out.x = event.state.X.abs;
    out.y = event.state.Y.abs;
    out.xrel = event.state.X.rel;
    out.yrel = event.state.Y.rel;
    out.windowID = 0;
    return out;
}

OgreBites::MouseButtonEvent TrayInput::toButtonEvent(const OIS::MouseEvent& event, OIS::MouseButtonID id, int type)
{
    OgreBites::MouseButtonEvent out;
    out.type = type;
    out.x = event.state.X.abs;
    out.y = event.state.Y.abs;
    out.button = toButton(id);
    // Every press counts as a single click; no double clicks are detected here.
    out.clicks = 1;
    return out;
}

bool TrayInput::mouseMoved(OgreBites::TrayManager* trays, const OIS::MouseEvent& event)
{
    return trays->mouseMoved(toMotionEvent(event));
}

bool TrayInput::mousePressed(OgreBites::TrayManager* trays, const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    return trays->mousePressed(toButtonEvent(event, id, OgreBites::MOUSEBUTTONDOWN));
}

bool TrayInput::mouseReleased(OgreBites::TrayManager* trays, const OIS::MouseEvent& event, OIS::MouseButtonID id)
{
    return trays->mouseReleased(toButtonEvent(event, id, OgreBites::MOUSEBUTTONUP));
}

namespace
{
    // The middle of a widget, in window pixels.
    Ogre::Vector2 middleOf(OgreBites::Widget* widget)
    {
        // The derived left/top are fractions of the viewport, scaled here to pixels; width and
        // height are added as they are.
        const Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
        Ogre::OverlayElement* element = widget->getOverlayElement();
        return Ogre::Vector2(element->_getDerivedLeft() * overlays.getViewportWidth() + element->getWidth() / 2,
                             element->_getDerivedTop() * overlays.getViewportHeight() + element->getHeight() / 2);
    }

    bool contains(OgreBites::Widget* widget, const Ogre::Vector2& point)
    {
        const Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
        Ogre::OverlayElement* element = widget->getOverlayElement();
        const float left = element->_getDerivedLeft() * overlays.getViewportWidth();
        const float top = element->_getDerivedTop() * overlays.getViewportHeight();
        // The bounds are half-open, so a point on the edge shared by two stacked widgets belongs
        // to only one of them.
        return point.x >= left && point.x < left + element->getWidth() && point.y >= top &&
               point.y < top + element->getHeight();
    }

    Ogre::Vector2 cursorOf(OgreBites::TrayManager* trays)
    {
        Ogre::OverlayContainer* cursor = trays->getCursorContainer();
        return Ogre::Vector2(cursor->getLeft(), cursor->getTop());
    }

    void moveCursor(OgreBites::TrayManager* trays, const Ogre::Vector2& to)
    {
        OgreBites::MouseMotionEvent motion;
        motion.type = OgreBites::MOUSEMOTION;
        motion.x = static_cast<int>(to.x);
        motion.y = static_cast<int>(to.y);
        motion.xrel = motion.yrel = 0;
        motion.windowID = 0;
        // Going through mouseMoved lets the tray manager move and update the cursor as it does for
        // a real mouse.
        trays->mouseMoved(motion);
    }
}

void TrayInput::padStep(OgreBites::TrayManager* trays, int direction, bool controls)
{
    // South or East steps forward and North or West steps back. SouthEast is forward, while
    // SouthWest says both and is ignored.
    const bool forward = (direction & (OIS::Pov::South | OIS::Pov::East)) != 0;
    const bool back = (direction & (OIS::Pov::North | OIS::Pov::West)) != 0;
    if (forward == back)
        return;   // centred, or a diagonal that says both
    // Gathers visible buttons, plus select menus and sliders when `controls` is set, in tray
    // order.
    std::vector<OgreBites::Widget*> buttons;
    for (int tray = OgreBites::TL_TOPLEFT; tray < OgreBites::TL_NONE; ++tray)
        for (OgreBites::Widget* widget : trays->getWidgets(static_cast<OgreBites::TrayLocation>(tray)))
            if ((dynamic_cast<OgreBites::Button*>(widget) ||
                 (controls && (dynamic_cast<OgreBites::SelectMenu*>(widget) || dynamic_cast<OgreBites::Slider*>(widget)))) &&
                widget->getOverlayElement()->isVisible())
                buttons.push_back(widget);
    if (buttons.empty())
        return;
    const Ogre::Vector2 cursor = cursorOf(trays);
    int current = -1;
    // If widgets overlap under the cursor, the last one found counts as current.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (contains(buttons[i], cursor))
            current = static_cast<int>(i);
    const int count = static_cast<int>(buttons.size());
    // With 4 widgets and the cursor on index 0, a step back gives (0 + 3) % 4 = 3, the last. With
    // the cursor on none, forward gives 0 and back gives 3.
    const int next = current < 0 ? (forward ? 0 : count - 1) : (current + (forward ? 1 : count - 1)) % count;
    moveCursor(trays, middleOf(buttons[static_cast<size_t>(next)]));
}

bool TrayInput::padAdjust(OgreBites::TrayManager* trays, int direction, float sliderStep)
{
    const bool east = (direction & OIS::Pov::East) != 0;
    const bool west = (direction & OIS::Pov::West) != 0;
    // Only a single East or West adjusts; false means nothing under the cursor was changed.
    if (east == west)
        return false;
    const Ogre::Vector2 cursor = cursorOf(trays);
    for (int tray = OgreBites::TL_TOPLEFT; tray < OgreBites::TL_NONE; ++tray)
        for (OgreBites::Widget* widget : trays->getWidgets(static_cast<OgreBites::TrayLocation>(tray)))
        {
            if (!widget->getOverlayElement()->isVisible() || !contains(widget, cursor))
                continue;
            if (auto* menu = dynamic_cast<OgreBites::SelectMenu*>(widget))
            {
                const int count = static_cast<int>(menu->getNumItems());
                if (count > 0)
                    menu->selectItem(static_cast<size_t>(Ogre::Math::Clamp(menu->getSelectionIndex() + (east ? 1 : -1),
                                                                           0, count - 1)));
                return true;
            }
            if (auto* slider = dynamic_cast<OgreBites::Slider*>(widget))
            {
                slider->setValue(slider->getValue() + (east ? sliderStep : -sliderStep));
                return true;
            }
        }
    return false;
}

void TrayInput::padClick(OgreBites::TrayManager* trays)
{
    const Ogre::Vector2 cursor = cursorOf(trays);
    OgreBites::MouseButtonEvent click;
    click.x = static_cast<int>(cursor.x);
    click.y = static_cast<int>(cursor.y);
    click.button = OgreBites::BUTTON_LEFT;
    click.clicks = 1;
    click.type = OgreBites::MOUSEBUTTONDOWN;
    trays->mousePressed(click);
    click.type = OgreBites::MOUSEBUTTONUP;
    trays->mouseReleased(click);
}
