/*
 * Watches the game's X11 window for close requests, exposures and size changes. The constructor
 * finds the window's X display and id, registers WM_DELETE_WINDOW and adds structure and exposure
 * events to the window's input mask. poll() then drains those three event types on each call and
 * reports them together as one Pending. Without an X window, poll() always returns an empty
 * Pending.
 */
#include "core/windowevents.h"

#include <OgreRenderWindow.h>

#include <X11/Xlib.h>

WindowEvents::WindowEvents(Ogre::RenderWindow* renderWindow)
    : window(renderWindow), display(nullptr), xid(0), deleteAtom(0),
      width(renderWindow ? renderWindow->getWidth() : 0), height(renderWindow ? renderWindow->getHeight() : 0)
{
    if (!window)
        return;
    Display* x = nullptr;
    Window id = 0;
    try
    {
        window->getCustomAttribute("XDISPLAY", &x);
        window->getCustomAttribute("WINDOW", &id);
    }
    catch (const Ogre::Exception&)
    {
        x = nullptr;   // a render system without an X window
    }
    if (!x || !id)
        return;
    display = x;
    xid = id;
    Atom atom = XInternAtom(x, "WM_DELETE_WINDOW", False);
    deleteAtom = atom;
    XSetWMProtocols(x, id, &atom, 1);
    // Size changes arrive as ConfigureNotify, uncovered parts as Expose.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x, id, &attributes))
        XSelectInput(x, id, attributes.your_event_mask | StructureNotifyMask | ExposureMask);
    XFlush(x);
}

WindowEvents::Pending WindowEvents::poll()
{
    Pending pending;
    if (!display)
        return pending;
    Display* x = static_cast<Display*>(display);
    XEvent event;
    while (XCheckTypedWindowEvent(x, xid, ClientMessage, &event))
    {
        // A 32-bit client message whose first word is the registered atom is the window manager's
        // close request.
        if (event.xclient.format == 32 && static_cast<unsigned long>(event.xclient.data.l[0]) == deleteAtom)
            pending.close = true;
    }
    while (XCheckTypedWindowEvent(x, xid, Expose, &event))
        pending.exposed = true;
    bool configured = false;
    // The whole burst of ConfigureNotify events is drained, so a drag-resize is handled once per
    // poll.
    while (XCheckTypedWindowEvent(x, xid, ConfigureNotify, &event))
        configured = true;
    if (configured)
    {
        window->windowMovedOrResized();
        // windowMovedOrResized updates the render window's size; a move alone leaves the size
        // unchanged and sets no `resized`.
        if (window->getWidth() != width || window->getHeight() != height)
        {
            width = window->getWidth();
            height = window->getHeight();
            pending.resized = true;
        }
    }
    return pending;
}
