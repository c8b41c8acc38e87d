#pragma once

// Drives programs the way a user does: starts them, finds their windows on the X server named by
// DISPLAY, sends real pointer and key events through XTest and reads back what the screen shows.
// Coordinates are root-window (screen) pixels unless a name says otherwise. Xlib stays out of
// this header so tests can include it beside the program's own headers.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

namespace user {

using WindowId = unsigned long; // an X window id; 0 for none

// The connection every function below uses, opened on first use from DISPLAY. Throws
// std::runtime_error when no server answers.
_XDisplay* Connection();

// ---- scratch files ----

// A folder of this process's own in the temporary folder (TMPDIR, else /tmp), made on first use
// and removed with all it holds when the process exits, so that runs side by side never share a
// file. Others may enter it, for programs a test runs as another user. Throws
// std::runtime_error when it cannot be made.
const std::string& ScratchDir();
// ScratchDir()/name.
std::string ScratchPath(const std::string& name);

// ---- processes ----

// A started program. Its stdout and stderr go to the files outFile and errFile, in ScratchDir(). If
// the program is still running when this is destroyed, it is killed, so a failed test leaves
// nothing behind.
struct Program {
    pid_t pid = -1;
    std::string outFile, errFile;
    bool exited = false;
    int status = -1; // exit code, or 128 + signal number when a signal ended it

    Program() = default;
    Program(Program&& other) noexcept;
    Program& operator=(Program&& other) noexcept;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program();
};

// Starts argv[0] (a path) with argv. env entries "NAME=value" set or override a variable of the
// inherited environment; an entry "NAME" without "=" removes it. An empty cwd keeps ours.
// With ownGroup it leads a process group of its own (its id is the pid). pid stays -1 when the
// program could not be started.
Program Launch(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
               const std::string& cwd = "", bool ownGroup = false);

// Waits for the program to end. On timeout it is killed with SIGKILL and false is returned.
// *status gets Program::status.
bool WaitExit(Program& program, double timeoutSeconds, int* status = nullptr);

// True while the program has not ended (reaps it when it has).
bool Running(Program& program);

std::string ReadText(const std::string& path);
// What the program wrote to stderr so far, less the line that says why its resolution list is
// empty: a server without a 60 Hz mode (Xvfb) always gets that one, and it tells of no fault.
std::string StderrBesidesEmptyList(const Program& program);
// "stderr: " and what the program wrote there so far, for a failing check's message.
std::string Describe(const Program& program);

// Polls condition every 10 ms until it holds or the time is up; returns its last value.
bool WaitFor(const std::function<bool()>& condition, double timeoutSeconds);

// A display name (":N") that no X server serves while this lives: a free number held by an X
// lock file of this process's, which a server started meanwhile respects as X servers do. name
// stays empty when no number was free.
struct UnservedDisplay {
    std::string name;

    UnservedDisplay();
    UnservedDisplay(const UnservedDisplay&) = delete;
    UnservedDisplay& operator=(const UnservedDisplay&) = delete;
    ~UnservedDisplay();

private:
    std::string lockFile_;
};

// ---- windows ----

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The first mapped window whose title contains titlePart, searched through the whole window
// tree (so it works with and without a window manager); 0 when none appears in time.
WindowId WaitWindow(const std::string& titlePart, double timeoutSeconds);
// Like WaitWindow, without waiting; all matches, in stacking order of the tree walk.
std::vector<WindowId> FindWindows(const std::string& titlePart);
// Every window inside this one (depth first, without itself): widgets that are X windows.
std::vector<WindowId> Subwindows(WindowId window);
// True once the window is gone or unmapped.
bool WaitWindowGone(WindowId window, double timeoutSeconds);

std::string WindowTitle(WindowId window); // _NET_WM_NAME, else WM_NAME
std::string WindowClass(WindowId window); // WM_CLASS, "instance/class"
Rect ClientRect(WindowId window);         // the window's own area, root coordinates
Rect FrameRect(WindowId window);          // with the manager's frame (_NET_FRAME_EXTENTS)
WindowId FocusedWindow();                 // the client holding the keyboard focus, or 0

bool HasWindowManager(); // one that says so through _NET_SUPPORTING_WM_CHECK

// Asks the window manager to raise and focus the window (_NET_ACTIVE_WINDOW), and waits until
// the focus is in it. Without a manager the focus is set directly.
bool Activate(WindowId window, double timeoutSeconds = 5);

// Closes the window as its close box does: _NET_CLOSE_WINDOW to the manager, which sends the
// client WM_DELETE_WINDOW; without a manager, WM_DELETE_WINDOW directly.
void CloseWindow(WindowId window);

// ---- input, through XTest ----

void MoveMouse(int x, int y);
void ButtonEvent(int button, bool down); // 1 left, 2 middle, 3 right (X numbering)
void Click(int x, int y, int button = 1);
void KeyEvent(unsigned long keysym, bool down); // keysyms as in X11/keysym.h, e.g. XK_Escape
void PressKey(unsigned long keysym);
// A physical key, whatever the layout makes of it: the keycode of the key XKB names so ("ESC",
// "CAPS", "FK01", "UP", "AD06" for the letter right of T on a US keyboard). Throws when the
// server's keyboard has no such key.
unsigned KeyCodeNamed(const std::string& keyName);
void KeyCodeEvent(unsigned keycode, bool down);
void PressKeyCode(unsigned keycode);
void PointerPosition(int* x, int* y);

// ---- pixels ----

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // rows top to bottom, 4 bytes a pixel

    Rgba Pixel(int x, int y) const;
};

Image Screenshot(const Rect& area); // what the screen shows there, clipped to the screen
Image Screenshot(WindowId window);  // the window's client area as shown on screen
Image ScreenshotRoot();
bool SavePng(const Image& image, const std::string& path);
Image LoadPng(const std::string& path); // empty (0 by 0) when it cannot be read

// The window's _NET_WM_ICON images (ARGB converted to RGBA), in the order set.
std::vector<Image> WindowIcons(WindowId window);

// ---- screen ----

struct Mode {
    int width = 0, height = 0;
    double hertz = 0; // 0 when the server does not say (Xvfb)
};

// The environment variable's value, "" when it is unset.
std::string Env(const char* name);

// True when run-with-x.sh started Xorg with the dummy driver (GD_XSERVER), which offers many
// display modes; Xvfb offers one at 0 Hz.
bool OnXorg();

Rect ScreenRect();  // the root window's current size
Mode CurrentMode(); // the mode of the first active output (XRandR), else the root size

} // namespace user
