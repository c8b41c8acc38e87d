#include "graphics_modes.h"

#include "platform_reset.h"
#include "window_system.h"

#include <cstddef>

namespace {

constexpr int kMaxModes = 1024;

struct ModeList {
    std::vector<TGraphicsMode> modes;
    int desktopWidth = 0, desktopHeight = 0;
};

struct ModesState {
    bool overridden = false;
    ModeList overrideList;
};
ModesState source;

// What the service reports of a raw list: 16 bits per pixel or more, at most kMaxModes.
std::vector<TGraphicsMode> Admitted(const std::vector<TGraphicsMode>& raw) {
    std::vector<TGraphicsMode> modes;
    for (const TGraphicsMode& mode : raw) {
        if (mode.depth < 16) continue;
        if (int(modes.size()) == kMaxModes) break;
        modes.push_back(mode);
    }
    return modes;
}

// Read once, on the window system's own connection where it is open: the list does not change
// while the program runs.
const ModeList& SystemModes() {
    static const ModeList list = [] {
        const NativeModes read = ReadPrimaryModes();
        ModeList system;
        for (const NativeMode& m : read.modes)
            system.modes.push_back({m.width, m.height, m.depth, m.hertz});
        system.modes = Admitted(system.modes);
        system.desktopWidth = read.desktopWidth;
        system.desktopHeight = read.desktopHeight;
        return system;
    }();
    return list;
}

const ModeList& Modes() {
    return source.overridden ? source.overrideList : SystemModes();
}

// What the system reports was read once and stays.
const bool resetAdded = AddResetStep([] {
    source.overridden = false;
    source.overrideList = {};
});

} // namespace

int CountGraphicsModes() {
    return int(Modes().modes.size());
}

TGraphicsMode GetGraphicsMode(int index) {
    const std::vector<TGraphicsMode>& modes = Modes().modes;
    if (index < 0 || index >= int(modes.size())) return {0, 0, 0, 0};
    return modes[std::size_t(index)];
}

void DesktopSize(int& width, int& height) {
    width = Modes().desktopWidth;
    height = Modes().desktopHeight;
}

void OverrideGraphicsModes(const std::vector<TGraphicsMode>& modes, int desktopWidth,
                           int desktopHeight) {
    source.overridden = true;
    source.overrideList.modes = Admitted(modes);
    source.overrideList.desktopWidth = desktopWidth;
    source.overrideList.desktopHeight = desktopHeight;
}
