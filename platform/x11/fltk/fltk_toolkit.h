#pragma once

// What the X11 back end's FLTK files share: the toolkit's connection, which is the window
// system's, and the hooks that the widgets report the user's actions through. Private to
// platform/x11.

#include "window_system.h"

// FLTK's connection (the Xlib Display*, as void*); nullptr before OpenWindowSystem.
void* ToolkitDisplay();

// Sets the toolkit's text size; before the first widget is made (StartNativeToolkit).
void SetToolkitStyle();
// Hands an event to the hooks StartNativeToolkit was given.
void ReportToolkitEvent(NativeEvent event, void* source);
