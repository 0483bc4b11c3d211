// WindowEvents: what the desktop asks of the game window between frames.
// The window as the engine creates it declares no WM_DELETE_WINDOW, so a
// window manager's close button would be ignored (and a real desktop then
// drops the whole X connection). This declares it, and each frame reads the
// window's close requests, size changes and exposures from the engine's own
// X connection, before the frame loop acts on them.
// Owned by the game manager for one pass; it must go before the window.
#pragma once

namespace Ogre
{
    class RenderWindow;
}

class WindowEvents
{
public:
    struct Pending
    {
        bool close   = false;   // the window manager asked the window to close
        bool resized = false;   // the window has a new size (the engine knows it already)
        bool exposed = false;   // part of the window was uncovered: its picture must be drawn again
    };

    explicit WindowEvents(Ogre::RenderWindow* window);

    WindowEvents(const WindowEvents&) = delete;
    WindowEvents& operator=(const WindowEvents&) = delete;

    // Reads what arrived since the last call. Not an X11 window (another
    // platform, a render system without one): nothing ever arrives.
    Pending poll();

private:
    Ogre::RenderWindow* window;        // the game window; owned by the engine root
    void*               display;       // the engine's X connection (Display*), not owned
    unsigned long       xid;           // the window's X id, 0 when there is none
    unsigned long       deleteAtom;    // WM_DELETE_WINDOW on that connection
    unsigned int        width;         // size last seen, in pixels
    unsigned int        height;
};
