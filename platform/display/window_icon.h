#pragma once

// The program's icon on its windows: the 16, 32 and 48 pixel images compiled into the
// executable (icon/*.png), so the window manager picks the size it shows. Both the 3D view
// (SDL) and the dialog (FLTK) get it; nothing here loads files or keeps state.

struct SDL_Window;
struct _XDisplay;

// On X11 all three sizes as _NET_WM_ICON; elsewhere the largest, through SDL.
void SetWindowIcon(SDL_Window* window);

// Sets _NET_WM_ICON on an X window to the three images; false when none could be decoded.
bool SetX11WindowIcon(_XDisplay* display, unsigned long window);
