#include "startup.h"

#include "display_window.h"
#include "gui.h"
#include "system.h"

void StartPlatform(const char* argv0) {
    static bool started = false;
    if (started) return;
    started = true;
    // The clock, the ending signals as events, X's error handling, the working folder.
    StartSystem(argv0);
    // The PNG loader needs no start, and the GUI toolkit and its X11 driver start with the
    // dialog's first window. The 3D engine last: starting SDL's video takes tens of
    // milliseconds (an input method, more X connections, a D-Bus launch), so it waits until the
    // dialog is on the screen and idle.
    AfterFirstPicture([] { StartVideo(); });
}
