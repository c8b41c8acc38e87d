#include "startup.h"

#include "display_window.h"
#include "graphics3d.h"
#include "gui.h"
#include "input.h"
#include "system.h"
#include "window_system.h"

bool StartPlatform(const char* argv0, VideoStart video) {
    // The working folder, the ending signals as a close request, then the window system's error
    // handling.
    StartSystem(argv0);
    StartWindowSystemErrors();
    // The toolkit's style and its event sources, then the window system's connection, on which
    // the display's modes are read and SDL's video is told which extensions it may use; the PNG
    // loader and the 3D engine need no start.
    StartToolkit();
    const bool connected = StartGUI();
    // The input takes each display's events as it opens, and once a frame.
    StartInput();
    // SDL's video last, and at once only where no dialog is shown first.
    if (video == VideoStart::Now)
        StartVideo();
    else
        AfterFirstPicture([] { StartVideo(); });
    return connected;
}

const char* PlatformError() {
    return GUIError();
}

// StartPlatform's steps undone in the other order, the 3D display first, which the program
// opened last. What the steps before the input's set up lasts as long as the process, which
// ends right after: the toolkit's connection (and with it the one the modes are read on) and
// its event sources close with it, and the ending signals and the window system's error
// handling stay ours so that a signal or a lost server while the monitors get their modes back
// still ends as one.
void EndPlatform() {
    EndGraphics();
    EndVideo();
    EndInput();
}
