#pragma once

// The program's icon (program_icon.h) on the 3D view's window: on X11 every size as
// _NET_WM_ICON (x11_window_icon.h), elsewhere the largest, through SDL. Nothing here loads files
// or keeps state.

struct SDL_Window;

void SetWindowIcon(SDL_Window* window);
