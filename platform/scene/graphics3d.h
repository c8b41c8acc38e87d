#pragma once

// The 3D engine's display: TGlobal::Graphics3D opens the display (display_window.h) and makes the
// engine's GL objects in its context, as well as the 2D module's; EndGraphics releases them and
// closes it. RenderWorld draws the scene (render.cpp).
struct TGlobal {
    // As OpenDisplay (display_window.h): mode 1 fullscreen on the primary monitor, mode 2 a
    // window; depth is the X screen's. Returns false, with the reason in DisplayError(), when the
    // display cannot be opened.
    static bool Graphics3D(int width, int height, int depth = 0, int mode = 0, int rate = 60,
                           int flags = -1);
    // Renders every camera's view of the scene into the back buffer.
    static void RenderWorld();
};

// Closes the display and gives every monitor back the configuration it had before the display
// opened; nothing happens when none is open.
void EndGraphics();
