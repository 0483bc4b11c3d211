// XvfbDisplay: a private X server for one test program. The constructor
// starts Xvfb on a display number the server picks itself (-displayfd), points
// DISPLAY at it and waits until it accepts clients; the destructor stops it.
// Owned by the test fixture that needs a real window.
#pragma once

#include <string>
#include <sys/types.h>

class XvfbDisplay
{
public:
    explicit XvfbDisplay(int width = 1280, int height = 720);
    ~XvfbDisplay();

    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    const std::string& name() const { return displayName; }  // ":N"
    bool ok() const { return serverPid > 0; }

private:
    pid_t       serverPid;     // Xvfb process, -1 when it failed to start
    std::string displayName;   // value exported in DISPLAY
    std::string oldDisplay;    // DISPLAY before we changed it
    bool        hadDisplay;    // whether DISPLAY was set before
};

// The directory the game runs from (program, config/, media/). Tests chdir
// here so relative resource paths resolve as they do for the real program.
void enterGameDirectory();
