#pragma once

// X connections: the toolkit's, opened for it, and the display's connections of the moment, and
// what the GUI layer and the display ask of a connection besides their libraries' own calls.
// Connections are passed as the Xlib Display* that FLTK or SDL hands over, as void*.

#include <string>

// A connection to the X display DISPLAY names, for a toolkit that takes it over: takeOver runs
// with it (FLTK puts in an I/O error handler of its own as it opens its display; the one in
// charge before stays so). nullptr, with the reason in *error, when no server answers.
void* OpenX11DisplayFor(void (*takeOver)(void* xDisplay), std::string* error);

// A connection of the caller's own to the display named (nullptr: the one DISPLAY names);
// nullptr when no server answers. X11DisplayName is the name another connection opens it with.
void* OpenX11Display(const char* name);
void CloseX11Display(void* xDisplay);
const char* X11DisplayName(void* xDisplay);
int X11DefaultScreen(void* xDisplay);

// A VNC server (TigerVNC's Xvnc, or its module in Xorg) sends its viewers the whole screen: a
// CRTC switched to a smaller mode leaves the screen, and so what they see, as it was.
bool X11ViewersSeeTheScreen(void* xDisplay);

// Whether the server has XRandR, asked before any call into it (SDL's too, through its hint):
// libX11 prints a line on stderr for every call of an extension the server lacks, and
// libXrandr's own query leaves a record on the connection that, without the extension, nothing
// frees as it closes.
bool X11HasRandr(void* xDisplay);

// Holds the server for the requests between the two, so that no other client (a window
// manager) sees their steps; the release sends them.
void GrabX11Server(void* xDisplay);
void ReleaseX11Server(void* xDisplay);

// True while events the server sent wait in the connection, unread.
bool X11EventsPending(void* xDisplay);
