// ErrorWindow: the small modal message window of a fatal error. Opens an X11
// window with the given title, the text and an OK button, and returns when
// the player presses OK, Return or Escape or closes the window. Does nothing
// without a display, or when RAVELIN_NO_ERROR_WINDOW is set (tests and
// scripted runs must never wait for a click).
#pragma once

#include <string>

class ErrorWindow
{
public:
    // Returns true if the window was shown.
    static bool show(const std::string& title, const std::string& text);
};
