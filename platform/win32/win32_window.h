#pragma once

// What the back end's files share about windows: the HWND behind an SDL window, and the
// program's icon from the executable's resources (win32_icon.rc) set on a window.

#include <windows.h>

struct SDL_Window;

// The icon's resource id in win32_icon.rc.
constexpr int kProgramIconResource = 1;

// nullptr for a window that is not a Win32 one.
HWND SdlWindowHandle(SDL_Window* window);
// The title bar's small icon and the task switcher's large one.
void SetProgramIcon(HWND window);
