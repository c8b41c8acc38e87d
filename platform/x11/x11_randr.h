#pragma once

// What the resolution list, the switch and the desktop all take from XRandR: whether the server
// has it, which output is the primary monitor, and a mode's refresh rate, so that they never
// disagree.
// The group's own (it names XRandR's types); it reads nothing else and changes nothing.

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

// The versions that what we call needs: CRTCs and their events, the current screen resources
// without a probe, the monitors.
constexpr int kCrtcsMinor = 2, kCurrentResourcesMinor = 3, kMonitorsMinor = 5;

// XRandR 1.minor or later on this connection; *eventBase, when given, gets its first event
// code. The core protocol is asked first: libXrandr's own query, on a connection to a server
// without the extension, leaves a record that leaks as the connection closes.
bool HasRandr(Display* display, int minor, int* eventBase = nullptr);

struct ListedOutput {
    RROutput output = None;
    RRCrtc crtc = None;
};

// The primary output when it shows anything, else the first output that does in the server's
// order: the order in which SDL numbers its displays, so that display 0 is this one. An output
// shows anything when it is not disconnected and its CRTC has a mode. None when nothing does.
ListedOutput FindListedOutput(Display* display, XRRScreenResources* resources);

// The mode's refresh rate as XRandR's mode info gives it: an interlaced frame is two fields of
// half the lines, so its field rate is twice the frame rate; a double-scanned line is drawn
// twice, which halves it. 0 when the mode has no timings (Xvfb's).
double ModeHertz(const XRRModeInfo& mode);
