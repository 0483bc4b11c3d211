// TrayInput: the one place where OIS mouse events become the tray widgets'
// mouse events. States pass their OIS events through these helpers to the
// shared tray manager (the widgets read absolute window coordinates).
#pragma once

#include <OIS.h>
#include <OgreInput.h>

namespace OgreBites { class TrayManager; }

class TrayInput
{
public:
    static bool mouseMoved(OgreBites::TrayManager* trays, const OIS::MouseEvent& event);
    static bool mousePressed(OgreBites::TrayManager* trays, const OIS::MouseEvent& event, OIS::MouseButtonID id);
    static bool mouseReleased(OgreBites::TrayManager* trays, const OIS::MouseEvent& event, OIS::MouseButtonID id);

    // A gamepad in a menu: the d-pad (`direction`, OIS::Pov bits) takes the
    // cursor to the next button of the screen (down or right) or the one
    // before (up or left), in tray order, wrapping round; padClick() clicks
    // where the cursor is, as the left mouse button does.
    static void padStep(OgreBites::TrayManager* trays, int direction);
    static void padClick(OgreBites::TrayManager* trays);
    static const int PAD_A = 0;   // the pad's button that clicks

    // The same conversions for other OgreBites listeners (the free camera).
    static OgreBites::MouseMotionEvent toMotionEvent(const OIS::MouseEvent& event);
    static OgreBites::MouseButtonEvent toButtonEvent(const OIS::MouseEvent& event, OIS::MouseButtonID id, int type);
};
