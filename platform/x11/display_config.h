#pragma once

// The X screen's monitor configuration through XRandR: reads the whole of it (the screen's size
// and every CRTC's mode, position, rotation and outputs), switches the primary monitor to
// another of its modes, and gives back exactly that switch and nothing else.
//
// Several programs may switch the same monitor in turn, and other clients may change any
// monitor meanwhile. Each switch is therefore recorded on the root window (one shared record,
// read and written under a server grab, with the rules of mode_switch_record.h): who switched,
// which CRTC, the mode it set and the mode it found there. A switch is undone only by the
// latest switcher of its CRTC, and only while the CRTC still shows the mode that switcher set;
// an earlier switcher that ends first hands the mode it found to the one after it. The
// monitors that nobody in the record switched, and a primary that another client has
// re-moded, keep what they show. The record is for the hand-over; each switcher also keeps its
// own entry, so that its end undoes its switch when another client has replaced the record.
//
// Every call traps the X errors of its own requests and reports them as a false result: none of
// them reaches the process's X error handler, and a server grab taken here is always released.
// It does not open connections or choose windows' places: the caller holds the connection.

#include "mode_switch_record.h"

constexpr int kMaxCrtcs = 16;
constexpr int kMaxCrtcOutputs = 8;

struct CrtcConfig {
    unsigned long crtc = 0;
    unsigned long mode = 0; // 0: the CRTC is off
    int x = 0, y = 0;
    int width = 0, height = 0; // the area it shows, rotation applied
    unsigned short rotation = 1;
    int outputCount = 0;
    unsigned long outputs[kMaxCrtcOutputs] = {};
};

struct DisplayConfig {
    int width = 0, height = 0, widthMm = 0, heightMm = 0; // the screen
    // False without XRandR 1.2: the screen is its one monitor, crtcs[0] (of no id or mode),
    // shown as it is; it has no modes to find or switch to.
    bool switchable = true;
    int crtcCount = 0;
    CrtcConfig crtcs[kMaxCrtcs];
    // The CRTC of the primary output, or of the first output that shows anything when the
    // primary does not (the output whose modes the resolution list shows); -1 when nothing is
    // lit.
    int primary = -1;
    unsigned long primaryOutput = 0;
    // XWayland's (its outputs' names say so): a mode set there shows only in the fullscreen
    // windows of the client that set it, and the desktop keeps its own.
    bool modesEmulated = false;
};

struct OutputMode {
    unsigned long id = 0;
    double hertz = 0; // 0 when the server does not say (Xvfb)
};

// Who switched: a number of the program's own, and a window it shows while the switch is its
// own. The switch marks the window with the number, so a switch counts as alive while its
// window exists and still carries it: the server destroys a client's windows when the client
// goes, and a window that gets the same id later is another client's and carries no number.
struct ModeSwitcher {
    unsigned long token = 0;
    unsigned long window = 0;
};

enum class SwitchResult {
    kSwitched,
    kRecordFull,  // the record holds as many live switches as it can
    kModeRefused, // the server did not set the mode, or not record it
    kOutputGone,  // the primary output shows nothing any more
};

// Without XRandR 1.2 (asked first, so that libX11 says nothing), the screen as its one monitor
// that nothing switches; false with more CRTCs or outputs than a DisplayConfig holds. Xlib's
// figures of a screen are those of when it connected: read through a fresh connection.
bool ReadDisplayConfig(void* xDisplay, DisplayConfig* config);

// The primary output's mode of exactly width x height (as shown, rotation applied) whose refresh
// rate is closest to hertz; false when it has none of that size.
bool FindPrimaryMode(void* xDisplay, const DisplayConfig& config, int width, int height, int hertz,
                     OutputMode* mode);

// Shows mode on config's primary monitor, at its place and rotation, and records the switch as
// switcher's, both under one grab or neither; the other monitors stay as they are, and the
// screen grows when the mode needs more room. Recorded even when the monitor already shows
// that mode, so that an earlier switcher's end leaves it alone while this one shows it. The
// switches of programs that have ended without undoing theirs are ended first, and those that
// cannot be (their CRTC or mode gone) are dropped: that never keeps this switch from being
// made. *ours gets the entry as recorded.
SwitchResult SwitchPrimaryMode(void* xDisplay, const DisplayConfig& config, unsigned long mode,
                               const ModeSwitcher& switcher, ModeSwitch* ours);

// The record's entry of ours now (an earlier switcher's end may have handed it what that one
// found); false, and *ours unchanged, when the record does not hold it.
bool ReadModeSwitch(void* xDisplay, ModeSwitch* ours);

// A connection of its own to the display named that hears XRandR's screen and CRTC changes and
// the root window's property changes (the record's), for ReadMonitorEvents; *randrEvents gets
// XRandR's first event code. nullptr without a server or without XRandR.
void* OpenMonitorWatch(const char* displayName, int* randrEvents);

// What the events read from a monitor watch said, until DecideMonitorEvents takes them.
struct MonitorEvents {
    bool monitors = false;  // XRandR's: a CRTC or the screen changed
    bool record = false;    // the record of switches changed
    bool claimLost = false; // another client set ours's CRTC: our switch is no longer ours
    // A set of ours's CRTC to a mode other than ours that no change of the record followed yet.
    bool unrecorded = false;
};

// Reads the events queued on display, a connection that selected XRandR's screen and CRTC
// events (first event code randrEvents) and the root's property changes, into *events, and
// decides nothing: a connection that only waits reads them as they come, so that its queue
// does not grow.
void ReadMonitorEvents(void* xDisplay, int randrEvents, const ModeSwitch& ours,
                       MonitorEvents* events);

// Reads, under a grab, every event of a change made until now into *events, and decides on
// what it holds when a CRTC or the screen changed; nothing while ours holds no switch. When
// another client set ours's CRTC to a mode other than ours (a set that no change of the record
// followed: instances record under the grab of their set), every switch of that CRTC loses its
// claim in the record, and claimLost tells the caller to drop its own. When nothing but our
// mode was set there (the CRTC turned off and on again, or other monitors set), and our switch
// is the latest of its CRTC and still shows, its entry takes the screen's new configuration
// timestamp.
void DecideMonitorEvents(void* xDisplay, int randrEvents, const ModeSwitch& ours,
                         MonitorEvents* events);

// Undoes our switch as the header describes, shrinking the screen back as far as the monitors
// lit now allow where the switch grew it, and removes it from the record. When the record does
// not hold it (another client replaced or deleted the record), ours is ended as the oldest
// switch of its CRTC. True when the CRTC needed nothing or went back.
bool UndoPrimaryMode(void* xDisplay, const ModeSwitch& ours);
