#pragma once

// What the X desktop says about itself and what we tell it about our windows: the primary
// monitor's work area, the frames a window manager adds and where a window goes on that area,
// and the hints that make a window a fixed-size one with the program's identity. Plain Xlib on
// a connection the caller owns (the Xlib Display* that FLTK or SDL hands over, as void*); no
// state, no toolkit: the caller's pause lets its toolkit run while the manager is waited for.

#include "desktop_rect.h"

// Whether a window manager runs: one that says so through _NET_SUPPORTING_WM_CHECK.
bool X11WindowManagerRunning(void* xDisplay);
// Whether another window than this one (with its subwindows and the frame a manager put around
// it) has the focus: the one the manager names active (_NET_ACTIVE_WINDOW), else the server's
// focus. Nobody, or the focus following the pointer, is no other window.
bool X11FocusElsewhere(void* xDisplay, unsigned long window);

// The primary monitor (XRandR) less what panels and task bars take of it: the manager's
// _NET_WORKAREA and the struts of the windows that lie on that monitor. Without a window
// manager, the whole primary monitor; without XRandR monitors, the whole screen.
DesktopRect X11PrimaryWorkArea(void* xDisplay, int screen);

// What the manager's frame adds around a window on each side.
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};
// The frame around a window (_NET_FRAME_EXTENTS). The manager sets it when it takes the window
// over, or when asked before, so this reads it again after each call of pause, for up to a
// second. False without a manager that reports frames, or when none came in time.
bool WaitFrameExtents(void* xDisplay, int screen, unsigned long window, void (*pause)(),
                      FrameExtents* frame);

// The frame the manager will put around a window that is not mapped yet: asked for
// (_NET_REQUEST_FRAME_EXTENTS) and waited for as WaitFrameExtents waits. False without a manager
// that tells.
bool RequestFrameExtents(void* xDisplay, int screen, unsigned long window, void (*pause)(),
                         FrameExtents* frame);
// Places a window that is not mapped yet so that the frame the manager will put around it is
// centred on the area, as CentreOn places it. The manager is asked beforehand what that frame
// will be: some (icewm) keep a window moved once mapped from leaving the area with its client,
// not its frame, so a frame larger than the area would lose its title bar. The window's gravity
// must be X's default (NorthWest), by which the window's place becomes the frame's top-left corner
// when it is mapped. Without a manager that tells, the window stays where it is.
void CentreFrameOn(void* xDisplay, int screen, unsigned long window, const DesktopRect& area,
                   void (*pause)());

// A fixed-size top-level window with a title bar and a close box, and nothing else to offer:
// no minimise, maximise or resize (_MOTIF_WM_HINTS). The manager reads these when it takes the
// window over, so they must be set before it is mapped.
void SetFixedWindowHints(void* xDisplay, unsigned long window);
// WM_CLASS with the same text as instance and class, as desktop files match it.
void SetWindowClass(void* xDisplay, unsigned long window, const char* name);

// Asks the window manager, before the window is mapped, to show it over the whole of the
// monitor it is placed on, without a frame (_NET_WM_STATE_FULLSCREEN).
void MarkX11Fullscreen(void* xDisplay, unsigned long window);
// Asks the manager to fit a mapped fullscreen window to its monitor again, after that monitor
// changed: not every manager does so by itself (icewm keeps the size of the mode before). The
// state is taken off and put back (_NET_WM_STATE requests).
void RefitX11Fullscreen(void* xDisplay, unsigned long window);
