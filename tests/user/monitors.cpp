/*
 * Reads the monitor setup through XRandR and the program's processes through /proc, so that a test
 * can compare, change and restore them. The three XRandR readers ask the server anew on each call
 * and keep nothing between calls. LayoutArguments turns the present setup into words that Xrandr
 * can run later, so it has to be called before the layout is changed. WatcherOf and ProcessAlive
 * both rest on ProcessStat's splitting of a stat line.
 */
#include "monitors.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

// After the harness: Xlib defines None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace user {

std::string MonitorLayout() {
    ::Display* display = Connection();
    const ::Window root = DefaultRootWindow(display);
    Rect screen = ScreenRect();
    std::string text =
        "screen " + std::to_string(screen.width) + "x" + std::to_string(screen.height) + "\n";
    // The Current call returns the configuration the server already holds, without making it probe
    // the outputs again, so reading the layout does not disturb it.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) return text + "no XRandR\n";
    for (int c = 0; c < resources->ncrtc; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
        if (!crtc) continue;
        text += "crtc " + std::to_string(c) + ": ";
        if (crtc->mode == None) text += "off";
        // A CRTC names its mode by id alone; name and timings come from the matching entry in the
        // resources. A CRTC that is off skips the search.
        for (int m = 0; crtc->mode != None && m < resources->nmode; ++m) {
            const XRRModeInfo& info = resources->modes[m];
            if (info.id != crtc->mode) continue;
            char line[200];
            // The rate is the pixel clock divided by the pixels of a whole frame, blanking
            // included: 148500000 / (2200 * 1125) gives 60.00 Hz. The product is taken in double
            // because the factors are integers.
            std::snprintf(line, sizeof line, "%s (%lu) %ux%u+%d+%d %.2f Hz rotation %u", info.name,
                          info.id, crtc->width, crtc->height, crtc->x, crtc->y,
                          double(info.dotClock) / (double(info.hTotal) * info.vTotal),
                          unsigned(crtc->rotation));
            text += line;
        }
        for (int o = 0; o < crtc->noutput; ++o) {
            XRROutputInfo* output = XRRGetOutputInfo(display, resources, crtc->outputs[o]);
            if (output) text += std::string(" ") + output->name;
            if (output) XRRFreeOutputInfo(output);
        }
        text += "\n";
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return text;
}

Monitor PrimaryMonitor() {
    ::Display* display = Connection();
    const ::Window root = DefaultRootWindow(display);
    Monitor monitor;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) return monitor;
    const RROutput marked = XRRGetOutputPrimary(display, root);
    // The first pass considers the output marked primary, the second takes the first lit one. The
    // second also serves when the marked output is off, or when no output is marked and the first
    // pass matches nothing. A nonzero width ends both loops; with nothing lit the result keeps its
    // zeros.
    for (int pass = 0; pass < 2 && monitor.area.width == 0; ++pass) {
        for (int o = 0; o < resources->noutput && monitor.area.width == 0; ++o) {
            if (pass == 0 && resources->outputs[o] != marked) continue;
            XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[o]);
            XRRCrtcInfo* crtc =
                output && output->crtc ? XRRGetCrtcInfo(display, resources, output->crtc) : nullptr;
            if (crtc && crtc->mode != None) {
                monitor.area = {crtc->x, crtc->y, int(crtc->width), int(crtc->height)};
                // A CRTC's size is the one after rotation, so a 1920x1080 mode turned left reads
                // "1080x1920".
                monitor.mode = std::to_string(crtc->width) + "x" + std::to_string(crtc->height);
                monitor.crtc = output->crtc;
                monitor.modeId = crtc->mode;
            }
            if (crtc) XRRFreeCrtcInfo(crtc);
            if (output) XRRFreeOutputInfo(output);
        }
    }
    XRRFreeScreenResources(resources);
    return monitor;
}

std::vector<std::string> LayoutArguments() {
    ::Display* display = Connection();
    const ::Window root = DefaultRootWindow(display);
    const Rect screen = ScreenRect();
    std::vector<std::string> arguments = {"--fb", std::to_string(screen.width) + "x" +
                                                      std::to_string(screen.height)};
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) return arguments;
    const RROutput primary = XRRGetOutputPrimary(display, root);
    for (int o = 0; o < resources->noutput; ++o) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[o]);
        if (!output) continue;
        XRRCrtcInfo* crtc =
            output->crtc ? XRRGetCrtcInfo(display, resources, output->crtc) : nullptr;
        // xrandr applies the options that follow to the latest --output, so each output's name
        // must come before its settings.
        arguments.insert(arguments.end(), {"--output", output->name});
        if (crtc && crtc->mode != None) {
            char mode[32];
            // The id, such as 0x4b, picks one exact mode, where a name like "1920x1080" may be
            // shared by several rates.
            std::snprintf(mode, sizeof mode, "0x%lx", crtc->mode);
            // xrandr's words go counterclockwise, as the RandR bits do: 90 degrees is "left", 270
            // is "right".
            const char* rotation = crtc->rotation & RR_Rotate_90    ? "left"
                                   : crtc->rotation & RR_Rotate_180 ? "inverted"
                                   : crtc->rotation & RR_Rotate_270 ? "right"
                                                                    : "normal";
            arguments.insert(arguments.end(),
                             {"--mode", mode, "--pos",
                              std::to_string(crtc->x) + "x" + std::to_string(crtc->y), "--rotate",
                              rotation});
            if (resources->outputs[o] == primary) arguments.push_back("--primary");
        } else {
            arguments.push_back("--off");
        }
        if (crtc) XRRFreeCrtcInfo(crtc);
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return arguments;
}

bool Xrandr(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"/usr/bin/xrandr"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Program xrandr = Launch(argv);
    int status = -1;
    // A run that outlasts 10 seconds is killed and counts as failed, like a nonzero exit status.
    return WaitExit(xrandr, 10, &status) && status == 0;
}

bool SwitchesRecorded() {
    ::Display* display = Connection();
    Atom type = 0;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    // Any type is accepted and at most one 32-bit unit is read, as the content does not matter.
    // The type comes back as None (0) when the property does not exist, so it answers even for an
    // empty property.
    XGetWindowProperty(display, DefaultRootWindow(display),
                       XInternAtom(display, "_GRAVITY_DEMO_MODE_SWITCHES", False), 0, 1, False,
                       AnyPropertyType, &type, &format, &items, &after, &data);
    if (data) XFree(data);
    return type != 0;
}

std::vector<std::string> ProcessStat(pid_t pid) {
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    // The command may itself hold spaces and parentheses, so the last ")" is the one that ends it:
    // "12 (a) b) S 1" yields "S", "1".
    const size_t close = stat.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos) return fields;
    std::istringstream in(stat.substr(close + 1));
    for (std::string field; in >> field;)
        fields.push_back(field);
    return fields;
}

bool ProcessAlive(pid_t pid) {
    const std::vector<std::string> fields = ProcessStat(pid);
    // Field 0 is the state letter; Z marks a zombie.
    return !fields.empty() && fields[0] != "Z";
}

pid_t WatcherOf(pid_t program) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename();
        // Process folders have names made of digits alone; this also keeps std::stoi from meeting
        // other text.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::vector<std::string> fields = ProcessStat(std::stoi(name));
        // Field 1 is the parent's pid. Fewer fields mean that the process ended after its folder
        // was listed.
        if (fields.size() < 2 || fields[1] != std::to_string(program)) continue;
        // The kernel ends comm with a newline, and still gives the name for a zombie.
        if (ReadText("/proc/" + name + "/comm") == "gravity-watch\n") return std::stoi(name);
    }
    return 0;
}

} // namespace user
