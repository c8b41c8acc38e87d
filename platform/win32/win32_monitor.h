#pragma once

// The primary monitor as Win32 names and measures it, for the modes, the work area and the
// switch. Reads only; changes nothing.

#include "desktop_rect.h"

#include <string>

// The display device that drives the primary monitor ("\\.\DISPLAY1"), "" when none is marked.
std::wstring PrimaryDeviceName();
// The primary monitor's rectangle on the virtual screen, as shown now.
DesktopRect PrimaryMonitorRect();
