#pragma once

// The program's icon on its windows: the images from 16 to 128 pixels compiled into the
// executable (icon/*.png), so the window manager picks the size it shows. Both the 3D view
// (SDL) and the dialog (FLTK) get it; nothing here loads files or keeps state.

struct SDL_Window;
struct _XDisplay;

// On X11 every size as _NET_WM_ICON; elsewhere the largest, through SDL.
void SetWindowIcon(SDL_Window* window);

// Sets _NET_WM_ICON on an X window to the images; false when none could be decoded.
bool SetX11WindowIcon(_XDisplay* display, unsigned long window);
