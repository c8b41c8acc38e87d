#include "graphics_modes.h"

#include "platform_reset.h"

#include <SDL.h>

namespace {

constexpr int kMaxModes = 1024;

struct ModeList {
    std::vector<TGraphicsMode> modes;
    int desktopWidth = 0, desktopHeight = 0;
};

bool overridden = false;
ModeList overrideList;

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

// Display 0 as SDL reports it, read once: the list does not change while the program runs.
const ModeList& SystemModes() {
    static const ModeList list = [] {
        ModeList result;
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return result;
        std::vector<TGraphicsMode> raw;
        int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
            raw.push_back(
                {mode.w, mode.h, int(SDL_BYTESPERPIXEL(mode.format)) * 8, mode.refresh_rate});
        }
        result.modes = Admitted(raw);
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            result.desktopWidth = desktop.w;
            result.desktopHeight = desktop.h;
        }
        return result;
    }();
    return list;
}

const ModeList& Modes() {
    return overridden ? overrideList : SystemModes();
}

// What the system reports was read once and stays.
const bool resetAdded = AddResetStep(ClearGraphicsModesOverride);

} // namespace

int CountGraphicsModes() {
    return int(Modes().modes.size());
}

TGraphicsMode GetGraphicsMode(int index) {
    const std::vector<TGraphicsMode>& modes = Modes().modes;
    if (index < 0 || index >= int(modes.size())) return {0, 0, 0, 0};
    return modes[size_t(index)];
}

void DesktopSize(int& width, int& height) {
    width = Modes().desktopWidth;
    height = Modes().desktopHeight;
}

void OverrideGraphicsModes(const std::vector<TGraphicsMode>& modes, int desktopWidth,
                           int desktopHeight) {
    overridden = true;
    overrideList.modes = Admitted(modes);
    overrideList.desktopWidth = desktopWidth;
    overrideList.desktopHeight = desktopHeight;
}

void ClearGraphicsModesOverride() {
    overridden = false;
    overrideList = {};
}
