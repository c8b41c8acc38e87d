#include "startup.h"

#include "display_window.h"
#include "graphics3d.h"
#include "graphics_modes.h"
#include "gui.h"
#include "system.h"
#include "x11_errors.h"

bool StartPlatform(const char* argv0, VideoStart video) {
    // The working folder, the ending signals as a close request, then X's error handling.
    StartSystem(argv0);
    StartX11ErrorHandling();
    // The toolkit's style and its event sources, then its X connection; the PNG loader and the
    // 3D engine need no start.
    StartToolkit();
    const bool connected = StartGUI();
    // The display's modes are read on that connection, not on one of their own, and SDL's
    // video asks there which extensions it may use.
    if (connected) ReadModesThrough(GUIConnection());
    // SDL's video last, and at once only where no dialog is shown first.
    if (video == VideoStart::Now)
        StartVideo(GUIConnection());
    else
        AfterFirstPicture([] { StartVideo(GUIConnection()); });
    return connected;
}

const char* PlatformError() {
    return GUIError();
}

void EndPlatform() {
    EndGraphics();
    EndVideo();
}
