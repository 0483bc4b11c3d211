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
    // With `controls`, select menus and sliders are stops as well, for
    // padAdjust() to set.
    static void padStep(OgreBites::TrayManager* trays, int direction, bool controls = false);
    // West or East with the cursor on a select menu or a slider: its
    // previous or next item, or its value less or more `sliderStep`, with
    // the listener told. False, nothing done, anywhere else.
    static bool padAdjust(OgreBites::TrayManager* trays, int direction, float sliderStep = 1.0f);
    static void padClick(OgreBites::TrayManager* trays);
    static const int PAD_A = 0;   // the pad's button that clicks

    // The same conversions for other OgreBites listeners (the free camera).
    static OgreBites::MouseMotionEvent toMotionEvent(const OIS::MouseEvent& event);
    static OgreBites::MouseButtonEvent toButtonEvent(const OIS::MouseEvent& event, OIS::MouseButtonID id, int type);
};
