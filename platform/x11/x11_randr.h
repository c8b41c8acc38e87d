#pragma once

// What the resolution list and the switch both take from XRandR's screen resources: which
// output is the primary monitor, and a mode's refresh rate, so that the two never disagree.
// The group's own (it names XRandR's types); it reads nothing else and changes nothing.

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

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
