#pragma once

// The monitors as XRandR reports them to a test, and changing them as another client does,
// through the xrandr command; the program's switches of them as the shared record on the root
// and the watcher process show them. Each function uses the harness's connection (DISPLAY).

#include "harness.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace user {

struct Monitor {
    Rect area;
    std::string mode; // its size, "WxH"
    unsigned long crtc = 0, modeId = 0;
};

// Every CRTC's mode (with its rate), place, rotation and outputs, and the screen's size, one
// line each: two layouts are the same when these texts are.
std::string MonitorLayout();

// The primary output's area and mode (the first lit output when none is marked primary).
Monitor PrimaryMonitor();

// The xrandr arguments that give every output the mode, place and rotation it shows now (or
// turn it off), the primary mark and the screen's size: what puts this layout back.
std::vector<std::string> LayoutArguments();

// Runs xrandr with these arguments, as another client; true when it succeeded.
bool Xrandr(const std::vector<std::string>& arguments);

// Whether the root window holds the programs' shared record of switches, whatever it says.
bool SwitchesRecorded();

// /proc/PID/stat's fields after the command's closing parenthesis, from the state on; none when
// the process is gone.
std::vector<std::string> ProcessStat(pid_t pid);
// Neither gone nor a zombie that nobody has reaped yet.
bool ProcessAlive(pid_t pid);
// The program's child watcher process ("gravity-watch"), also one that has ended and waits to
// be reaped; 0 when there is none.
pid_t WatcherOf(pid_t program);

} // namespace user
