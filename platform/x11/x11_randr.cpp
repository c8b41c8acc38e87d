/*
 * Answers questions about XRandR with requests that change nothing on the server, freeing each
 * info record once its fields are read.
 */
#include "x11_randr.h"

#include "x11_connection.h"

bool HasRandr(Display* display, int minor, int* eventBase) {
    int events, errors, major = 0, have = 0;
    if (!X11HasRandr(display) || !XRRQueryExtension(display, &events, &errors) ||
        !XRRQueryVersion(display, &major, &have) || major * 100 + have < 100 + minor)
        return false;
    if (eventBase) *eventBase = events;
    return true;
}

ListedOutput FindListedOutput(Display* display, XRRScreenResources* resources) {
    const RROutput primary = XRRGetOutputPrimary(display, DefaultRootWindow(display));
    // The first pass looks at the primary output alone; the second takes the outputs in list
    // order.
    for (int pass = 0; pass < 2; ++pass) {
        for (int o = 0; o < resources->noutput; ++o) {
            const RROutput output = resources->outputs[o];
            if (pass == 0 && output != primary) continue;
            XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
            const RRCrtc crtc = info && info->connection != RR_Disconnected ? info->crtc : None;
            if (info) XRRFreeOutputInfo(info);
            XRRCrtcInfo* shown = crtc ? XRRGetCrtcInfo(display, resources, crtc) : nullptr;
            const bool lit = shown && shown->mode != None;
            if (shown) XRRFreeCrtcInfo(shown);
            if (lit) return {output, crtc};
        }
    }
    return {};
}

double ModeHertz(const XRRModeInfo& mode) {
    double lines = mode.vTotal;
    if (mode.modeFlags & RR_Interlace) lines /= 2;
    if (mode.modeFlags & RR_DoubleScan) lines *= 2;
    const double pixels = double(mode.hTotal) * lines;
    // With a 74.25 MHz clock, 2200 by 1125 totals and interlacing, lines become 562.5 and the rate
    // 60 Hz. Zero totals would divide by zero, hence the test.
    return pixels > 0 ? double(mode.dotClock) / pixels : 0;
}
