#pragma once

// The X connection and window behind an SDL window, for the display's calls into the x11 group.
// Private to the display group.

struct SDL_Window;

// False, with nothing written, for a window that is not an X11 one.
bool SdlX11Window(SDL_Window* window, void** xDisplay, unsigned long* xWindow);
