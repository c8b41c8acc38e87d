#pragma once

// The program's icon (program_icon.h) on an X window: every size as _NET_WM_ICON, so the window
// manager picks the one it shows. The connection is the Xlib Display* the toolkit or SDL hands
// over, as void*.

// False when no image could be decoded.
bool SetX11WindowIcon(void* xDisplay, unsigned long window);
