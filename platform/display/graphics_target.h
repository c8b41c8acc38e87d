#pragma once

// The current graphics target: the 3D display or a dialog canvas, each with its own OpenGL
// context. Making a target current and asking its size; showing a frame is Flip's (flip.h).
struct TGraphics {
    int width = 0, height = 0; // pixels
    int refreshHz = 0;         // the display's refresh rate, 0 when unknown
    bool vsync = false;        // true when the driver waits for the retrace itself
    void (*makeCurrent)(TGraphics*) = nullptr;
    void (*swap)(TGraphics*) = nullptr;
    void* native = nullptr;      // SDL_Window* or the canvas widget
    int sync = 1;                // argument of the flip in progress, for swap to pass on
    double lastFlipSeconds = -1; // when the last flip's frame ended (frame_pacing.h); -1 before
};

// The current target. Opening the 3D display makes it current; SetGraphics changes it.
TGraphics* CurrentGraphics();
void SetGraphics(TGraphics* graphics);
int GraphicsWidth();
int GraphicsHeight();
