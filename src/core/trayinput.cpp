#include "core/trayinput.h"

#include <OgreTrays.h>

namespace
{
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
