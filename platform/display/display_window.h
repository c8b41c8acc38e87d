#pragma once

// The 3D display's window: one SDL window with a compatibility-profile OpenGL context and the
// program's icon, made the current graphics target. It knows nothing of what is drawn in it: the
// 3D engine (TGlobal::Graphics3D) opens it and then makes its own GL objects in its context, and
// releases them before it closes it. Nor does it read the window's events: the input does,
// through the hooks it sets at its start.

// mode 1 fullscreen: switches the primary monitor to its width x height mode whose refresh rate
// is nearest rate Hz (the other monitors stay as they are; depth is the X screen's) and covers
// that monitor. On a VNC server, whose viewers see the whole screen and not the monitor's mode,
// nothing is switched: the view covers the monitor as it is and shows width x height scaled.
// So it does where nothing can switch the monitors (X11 without its RandR extension), at any size
// the screen holds: the screen is the one monitor there.
// Where a window manager runs and the monitor was switched, a view that loses the focus to
// another window after having had it, or is minimised, gives the monitor its mode back and is
// minimised; it switches again when it has the focus again.
//
// mode 2: a window of that client size whose frame, where a window manager adds one, is centred
// on the primary monitor's work area; width and height 0 make it as large as that area holds
// with its frame.
//
// flags -1: double buffer, depth, accumulation.
// Returns false, with the reason in DisplayError(), when the display cannot be opened.
bool OpenDisplay(int width, int height, int mode, int rate, int flags);
// SDL's video, started and ended by the platform's start-up (startup.h), with what SDL needs to
// be told beforehand: the ending signals stay ours, and what the window system wants of it
// (PrepareSdlVideo: on X11 its driver, its windows' class AppName(), and the monitors'
// extension only where the server has it). StartVideo is false when there is no display to show
// anything on; the display then does not open, and DisplayError() says why. Without StartVideo it
// does not open either.
bool StartVideo();
void EndVideo();
// Makes the display's context current, for the GL calls of the modules that keep objects in it.
void MakeDisplayCurrent();
// Closes the display and gives every monitor back the configuration it had before the display
// opened; nothing happens when none is open.
void CloseDisplay();

// What reads the window's events, set by a higher group (the input, at its start) for the
// process: opened runs as each display opens, SDL's video being up (its start resets which events
// SDL reports); frameShown after each of its frames is shown, so the events are read once a
// frame and what came during a frame is seen by the next.
struct DisplayEventHooks {
    void (*opened)() = nullptr;
    void (*frameShown)() = nullptr;
};
void SetDisplayEventHooks(DisplayEventHooks hooks);

const char* DisplayError();
bool DisplayOpen();
struct SDL_Window* DisplayWindow();

// The application title, used as the caption of windows the platform opens itself.
void AppTitle(const char* title);
const char* AppTitle();
