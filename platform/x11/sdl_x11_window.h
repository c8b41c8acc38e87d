#pragma once

// The X connection and window behind an SDL window, for the X11 back end's calls about the 3D
// view's window. Private to platform/x11.

struct SDL_Window;

// False, with nothing written, for a window that is not an X11 one.
bool SdlX11Window(SDL_Window* window, void** xDisplay, unsigned long* xWindow);
