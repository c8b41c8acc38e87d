// The display's modes as the resolution list reads them (XRandR, without SDL's video) against
// SDL's own modes of its display 0 on the same X server: the same modes in the same order, the
// same whole refresh rates (so the same ones count as 60 Hz), the same depth and the same desktop
// size. CTest runs this on one monitor (gl), on two with the primary right of the other
// (modes-dual) and on weston's XWayland (modes-weston). None of them offers an interlaced or
// double-scanned mode, which SDL rates by its frames and the list by its fields
// (mode_rates_test.cpp).

#include "graphics_modes.h"
#include "platform_reset.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

static bool operator==(const TGraphicsMode& a, const TGraphicsMode& b) {
    return a.width == b.width && a.height == b.height && a.depth == b.depth && a.hertz == b.hertz;
}

static std::ostream& operator<<(std::ostream& out, const TGraphicsMode& m) {
    return out << m.width << "x" << m.height << " " << m.depth << "bit " << m.hertz << "Hz";
}

namespace {

struct Listing {
    std::vector<TGraphicsMode> modes;
    int desktopWidth = 0, desktopHeight = 0;
};

// SDL's display 0, as the program used to list it, with the same admission (16 bits or more).
Listing SdlListing() {
    Listing listing;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return listing;
    for (int i = 0; i < SDL_GetNumDisplayModes(0); ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
        const int depth = int(SDL_BYTESPERPIXEL(m.format)) * 8;
        if (depth >= 16) listing.modes.push_back({m.w, m.h, depth, m.refresh_rate});
    }
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        listing.desktopWidth = desktop.w;
        listing.desktopHeight = desktop.h;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return listing;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

TEST(GraphicsModes, AreSdlsModesOfItsFirstDisplayInItsOrder) {
    if (!Env("GD_WESTON_SKIP").empty()) GTEST_SKIP() << Env("GD_WESTON_SKIP");
    // Beside weston, its XWayland is the display; nothing here has connected yet.
    if (!Env("GD_XWAYLAND_DISPLAY").empty())
        setenv("DISPLAY", Env("GD_XWAYLAND_DISPLAY").c_str(), 1);
    ResetPlatform();

    const Listing sdl = SdlListing();
    ASSERT_FALSE(sdl.modes.empty()) << "SDL lists no modes: " << SDL_GetError();
    std::vector<TGraphicsMode> read;
    for (int i = 0; i < CountGraphicsModes(); ++i)
        read.push_back(GetGraphicsMode(i));
    EXPECT_EQ(read, sdl.modes);
    int width = 0, height = 0;
    DesktopSize(width, height);
    EXPECT_EQ(width, sdl.desktopWidth);
    EXPECT_EQ(height, sdl.desktopHeight);

    // The comparison says little unless the server offers what tells orders and roundings
    // apart: several modes at 60 Hz (most of them a little off it), several rates of one size.
    if (Env("GD_XSERVER") == "xorg" || !Env("GD_XWAYLAND_DISPLAY").empty()) {
        int sixty = 0, sizesWithSeveralRates = 0;
        for (size_t i = 0; i < read.size(); ++i) {
            sixty += read[i].hertz == 60;
            sizesWithSeveralRates +=
                i > 0 && read[i].width == read[i - 1].width && read[i].height == read[i - 1].height;
        }
        EXPECT_GE(sixty, 3);
        if (Env("GD_XWAYLAND_DISPLAY").empty()) {
            EXPECT_GE(sizesWithSeveralRates, 1);
        }
    }
}
