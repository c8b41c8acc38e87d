#pragma once

// The X screen's monitor configuration through XRandR: reads the whole of it (the screen's size
// and every CRTC's mode, position, rotation and outputs), switches the primary monitor to
// another of its modes, and puts a saved configuration back exactly. Every call traps the X
// errors of its own requests and reports them as a false result: none of them reaches the
// process's X error handler, and a server grab taken here is always released.
// It does not open connections, choose windows' places or keep any state: the caller holds the
// connection and the saved configuration. Plain data only, so a configuration can be sent to
// another process as it is.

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

// False without XRandR 1.2 or with more CRTCs or outputs than a DisplayConfig holds.
bool ReadDisplayConfig(_XDisplay* display, DisplayConfig* config);

// The primary output's mode of exactly width x height (as shown, rotation applied) whose refresh
// rate is closest to hertz; false when it has none of that size.
bool FindPrimaryMode(_XDisplay* display, const DisplayConfig& config, int width, int height,
                     int hertz, OutputMode* mode);

// Shows mode on the primary monitor, at its place and rotation; the other monitors stay as they
// are, and the screen grows when the mode needs more room (it never shrinks here).
bool SwitchPrimaryMode(_XDisplay* display, const DisplayConfig& saved, unsigned long mode);

// Gives every CRTC and the screen the saved state, touching only what differs, under a server
// grab so that other clients never see a half-restored layout.
bool RestoreDisplayConfig(_XDisplay* display, const DisplayConfig& saved);
