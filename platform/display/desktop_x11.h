#pragma once

// What the X desktop says about itself and what we tell it about our windows: the primary
// monitor's work area, the frames a window manager adds, and the hints that make a window a
// fixed-size one with the program's identity. Plain Xlib on a connection the caller owns; no
// state, no toolkit.

struct _XDisplay;

struct DesktopRect {
    int x = 0, y = 0, width = 0, height = 0; // root-window pixels
};

// The primary monitor (XRandR) less what panels and task bars take of it: the manager's
// _NET_WORKAREA and the struts of the windows that lie on that monitor. Without a window
// manager, the whole primary monitor; without XRandR monitors, the whole screen.
DesktopRect PrimaryWorkArea(_XDisplay* display, int screen);

// True when a window manager runs that reports the frames it adds (_NET_FRAME_EXTENTS).
bool ManagerReportsFrames(_XDisplay* display, int screen);
// The frame around a managed window: left, right, top, bottom; false while not set.
bool ReadFrameExtents(_XDisplay* display, unsigned long window, long extents[4]);

// A fixed-size top-level window with a title bar and a close box, and nothing else to offer:
// no minimise, maximise or resize (_MOTIF_WM_HINTS). The manager reads these when it takes the
// window over, so they must be set before it is mapped.
void SetFixedWindowHints(_XDisplay* display, unsigned long window);
// WM_CLASS with the same text as instance and class, as desktop files match it.
void SetWindowClass(_XDisplay* display, unsigned long window, const char* name);
