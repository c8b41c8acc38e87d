// What the resolution list must hold, from SDL's own view of the display, so that the tests do
// not take the program's word for it.

#include "program_windows.h"

#include "resolution_list.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace user {

std::vector<Size> ExpectedResolutions(Size* desktop, const std::string& display) {
    const char* current = std::getenv("DISPLAY");
    const std::string outer = current ? current : "";
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::vector<Size> sizes;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        for (int i = 0; i < SDL_GetNumDisplayModes(0); ++i) {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
            const Size size{m.w, m.h};
            if (SDL_BYTESPERPIXEL(m.format) * 8 < 16 || m.refresh_rate != 60 ||
                m.h < kMinResolutionHeight ||
                std::find(sizes.begin(), sizes.end(), size) != sizes.end())
                continue;
            sizes.push_back(size);
        }
        SDL_DisplayMode m;
        if (desktop && SDL_GetDesktopDisplayMode(0, &m) == 0) *desktop = {m.w, m.h};
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (!display.empty()) setenv("DISPLAY", outer.c_str(), 1);
    return sizes;
}

} // namespace user
