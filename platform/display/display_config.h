#pragma once

// The X screen's monitor configuration through XRandR: reads the whole of it (the screen's size
// and every CRTC's mode, position, rotation and outputs), switches the primary monitor to
// another of its modes, and gives back exactly that switch and nothing else.
//
// Several programs may switch the same monitor in turn, and other clients may change any
// monitor meanwhile. Each switch is therefore recorded on the root window (one shared record,
// read and written under a server grab): who switched, which CRTC, the mode it set and the mode
// it found there. A switch is undone only by the latest switcher of its CRTC, and only while the
// CRTC still shows the mode that switcher set; an earlier switcher that ends first hands the
// mode it found to the one after it. The monitors that nobody in the record switched, and a
// primary that another client has re-moded, keep what they show.
//
// Every call traps the X errors of its own requests and reports them as a false result: none of
// them reaches the process's X error handler, and a server grab taken here is always released.
// It does not open connections or choose windows' places: the caller holds the connection.

struct _XDisplay;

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
    int crtcCount = 0;
    CrtcConfig crtcs[kMaxCrtcs];
    // The CRTC of the primary output, or of the first output that shows anything when none is
    // marked primary; -1 when nothing is lit.
    int primary = -1;
    unsigned long primaryOutput = 0;
};

struct OutputMode {
    unsigned long id = 0;
    double hertz = 0; // 0 when the server does not say (Xvfb)
};

// Who switched: a number of the program's own, and a window it shows while the switch is its
// own. The server destroys a client's windows when the client goes, so a switch whose window is
// gone belongs to a program that has ended.
struct ModeSwitcher {
    unsigned long token = 0;
    unsigned long window = 0;
};

// False without XRandR 1.2 or with more CRTCs or outputs than a DisplayConfig holds. Xlib's
// figures of a screen are those of when it connected: read through a fresh connection.
bool ReadDisplayConfig(_XDisplay* display, DisplayConfig* config);

// The primary output's mode of exactly width x height (as shown, rotation applied) whose refresh
// rate is closest to hertz; false when it has none of that size.
bool FindPrimaryMode(_XDisplay* display, const DisplayConfig& config, int width, int height,
                     int hertz, OutputMode* mode);

// Shows mode on config's primary monitor, at its place and rotation, and records the switch as
// switcher's; the other monitors stay as they are, and the screen grows when the mode needs more
// room. Recorded even when the monitor already shows that mode, so that an earlier switcher's
// end leaves it alone while this one shows it. Switches of programs that have ended without
// undoing theirs are undone first.
bool SwitchPrimaryMode(_XDisplay* display, const DisplayConfig& config, unsigned long mode,
                       const ModeSwitcher& switcher);

// Undoes switcher's switch as the header describes, shrinking the screen back as far as the
// monitors lit now allow where the switch grew it, and removes it from the record. True when
// nothing is recorded for switcher.
bool UndoPrimaryMode(_XDisplay* display, const ModeSwitcher& switcher);
