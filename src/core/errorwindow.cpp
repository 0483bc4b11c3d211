/*
 * Shows a message in a plain Xlib window with an OK button and blocks until the player dismisses
 * it. The text is wrapped into at most thirty lines, and the window is sized to fit them and fixed
 * at that size. The event loop redraws on each expose and ends on the OK button, Return, Enter,
 * Escape, space, the window manager's close or the window's destruction. show returns false
 * without showing anything when the environment variable is set or no display opens.
 */
#include "core/errorwindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace
{
    const int MARGIN      = 16;
    const int BUTTON_W     = 80;
    const int BUTTON_H     = 28;
    const size_t WRAP_AT   = 96;    // characters per line before wrapping
    const size_t MAX_LINES = 30;    // longer descriptions are cut with "..."

    // Splits at newlines, then breaks each paragraph at its last space within WRAP_AT characters:
    // a 100-character paragraph with a space at index 90 becomes its first 90 characters and then
    // the 9 after the space.
    std::vector<std::string> wrap(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        std::string paragraph;
        while (std::getline(in, paragraph))
        {
            // An empty input line is kept as a blank line so paragraph breaks stay visible.
            if (paragraph.empty())
                lines.push_back("");
            while (!paragraph.empty())
            {
                if (paragraph.size() <= WRAP_AT)
                {
                    lines.push_back(paragraph);
                    break;
                }
                size_t cut = paragraph.rfind(' ', WRAP_AT);
                // With no usable space the line is cut hard at WRAP_AT characters, and no
                // character is dropped.
                if (cut == std::string::npos || cut == 0)
                    cut = WRAP_AT;
                lines.push_back(paragraph.substr(0, cut));
                paragraph.erase(0, cut + (paragraph[cut] == ' ' ? 1 : 0));
            }
        }
        if (lines.size() > MAX_LINES)
        {
            // Of the thirty lines kept, the last is replaced, so 29 lines of text remain above
            // "...".
            lines.resize(MAX_LINES);
            lines.back() = "...";
        }
        return lines;
    }
}

bool ErrorWindow::show(const std::string& title, const std::string& text)
{
    if (std::getenv("RAVELIN_NO_ERROR_WINDOW"))
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;

    int screen = DefaultScreen(display);
    XFontStruct* font = XLoadQueryFont(display, "fixed");
    // Without the fixed font, the line height, ascent and text widths fall back to set values (6
    // pixels a character) so the layout still works.
    int lineH = font ? font->ascent + font->descent + 2 : 14;
    int ascent = font ? font->ascent : 11;

    std::vector<std::string> lines = wrap(text);
    int textW = 0;
    for (const std::string& line : lines)
        textW = std::max(textW, font ? XTextWidth(font, line.c_str(), static_cast<int>(line.size()))
                                     : static_cast<int>(line.size()) * 6);
    // The text area is at least 240 pixels wide, 272 with the margins, so the button fits under a
    // short message.
    int width  = std::max(textW, 240) + 2 * MARGIN;
    int height = static_cast<int>(lines.size()) * lineH + 3 * MARGIN + BUTTON_H;

    unsigned long black = BlackPixel(display, screen);
    unsigned long white = WhitePixel(display, screen);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 100, 100,
                                        static_cast<unsigned>(width), static_cast<unsigned>(height),
                                        1, black, white);
    XStoreName(display, window, title.c_str());
    XSizeHints* hints = XAllocSizeHints();
    if (hints)
    {
        // Equal minimum and maximum sizes keep the window from being resized.
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }
    Atom deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // Registering WM_DELETE_WINDOW makes the close button arrive as a ClientMessage, handled in
    // the loop below.
    XSetWMProtocols(display, window, &deleteAtom, 1);
    XSelectInput(display, window, ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, black);
    if (font)
        XSetFont(display, gc, font->fid);
    XMapRaised(display, window);

    int buttonX = (width - BUTTON_W) / 2;
    int buttonY = height - MARGIN - BUTTON_H;
    bool done = false;
    while (!done)
    {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type)
        {
        // Nothing stays drawn between events; each expose paints every line and the button again.
        case Expose:
        {
            int y = MARGIN + ascent;
            for (const std::string& line : lines)
            {
                XDrawString(display, window, gc, MARGIN, y, line.c_str(), static_cast<int>(line.size()));
                y += lineH;
            }
            XDrawRectangle(display, window, gc, buttonX, buttonY, BUTTON_W, BUTTON_H);
            int okW = font ? XTextWidth(font, "OK", 2) : 12;
            XDrawString(display, window, gc, buttonX + (BUTTON_W - okW) / 2,
                        buttonY + (BUTTON_H + ascent) / 2 - 1, "OK", 2);
            break;
        }
        case ButtonPress:
            // Only a click inside the button's rectangle closes the window; other clicks keep it
            // open.
            done = event.xbutton.x >= buttonX && event.xbutton.x < buttonX + BUTTON_W &&
                   event.xbutton.y >= buttonY && event.xbutton.y < buttonY + BUTTON_H;
            break;
        case KeyPress:
        {
            KeySym key = XLookupKeysym(&event.xkey, 0);
            done = key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space;
            break;
        }
        case ClientMessage:
            done = static_cast<Atom>(event.xclient.data.l[0]) == deleteAtom;
            break;
        case DestroyNotify:
            done = true;
            break;
        default:
            break;
        }
    }

    // The graphics context, font, window and display are released before returning true.
    XFreeGC(display, gc);
    if (font)
        XFreeFont(display, font);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return true;
}
