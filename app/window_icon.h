#pragma once

struct SDL_Window;

// Gives the window the program's icon: the 16, 32 and 48 pixel images compiled into the
// executable, so the window manager picks the size it shows.
void SetWindowIcon(SDL_Window* window);
