#pragma once

// Everything a window system decides, behind one list of functions; platform/x11/ (X11, its
// extensions, its GL and the dialog's toolkit) and platform/win32/ (the Win32 API, its GL and
// native controls) each implement all of it, and the build picks one by the target system. The
// groups above (display, input, draw2d, gui) call only this; they name no window system's API.
// The window system keeps its own connection (X: the toolkit's, shared with the modes, SDL's
// monitors' extension choice and the desktop's facts); none is handed around.
//
// It does not draw the scene, pace frames, keep the input's state or the gadget tree: those
// are the groups' above, the same on every system.

#include "desktop_rect.h" // DesktopRect, DesktopPoint, CentreOn (headless)

#include <string>
#include <vector>

struct SDL_Window;
struct SDL_SysWMmsg;

// ---- start ------------------------------------------------------------------------------------

// The process-wide handling of the window system's errors (X: a lost server ends the process
// with one line), before anything connects.
void StartWindowSystemErrors();
// Opens the connection to the desktop; false, with the one-line reason, when there is none
// ("cannot open the X display (…)"). Once open it stays for the process.
bool OpenWindowSystem(std::string* error);
bool WindowSystemOpen();
// The SDL hints its video needs on this system, set before SDL starts its video: the driver,
// which extensions SDL may use, the windows' class.
void PrepareSdlVideo();
// The one line of a failed start of SDL's video, with SDL's reason, in this system's words.
std::string VideoStartError(const std::string& reason);

// ---- monitors and modes -------------------------------------------------------------------------

struct NativeMode {
    int width, height, depth, hertz; // depth: bits a pixel takes; hertz 0 when nobody says
};
struct NativeModes {
    std::vector<NativeMode> modes;           // the primary monitor's, widest first, then highest,
                                             // then fastest, each size and whole rate once
    int desktopWidth = 0, desktopHeight = 0; // that monitor as it is shown
};
NativeModes ReadPrimaryModes();

// ---- the 3D view's window (SDL's) --------------------------------------------------------------

// The primary monitor's work area: less what task bars and panels take; empty without a desktop.
DesktopRect PrimaryWorkArea();
// Puts a hidden window's frame, as the system will draw it, centred on the work area, or with
// fill, makes the window as large as the area holds with its frame.
void PlaceWindowFrame(SDL_Window* window, const DesktopRect& workArea, bool fill);
// The program's icon on a window, before it shows.
void SetNativeWindowIcon(SDL_Window* window);

// Fullscreen on the primary monitor. Plan reads the monitors afresh and finds the primary's mode
// of width x height nearest rate Hz: where the window opens (*place: that monitor, its size
// once switched) and the mode's rate (0 when nobody says); false without it, the reason
// "no display mode WxH at R Hz". Enter, on the hidden
// window, asks the system to show it over that monitor without a frame and switches the mode,
// such that every end of the process gives the mode back. Follow, once a frame after the
// window's events are handled, follows the monitors' changes by other programs and gives the
// mode back while the user is elsewhere (switching again on return). Leave, once the window is
// destroyed (also after a failed Enter), stops following and gives the mode back.
bool PlanFullscreen(int width, int height, int rate, DesktopRect* place, int* hertz,
                    std::string* error);
bool EnterFullscreen(SDL_Window* window, std::string* error);
void FollowFullscreen(SDL_Window* window);
void LeaveFullscreen();

// The GL context current on this thread (the window system's own), to tell contexts apart.
void* CurrentGLContext();

// Frames scaled into a window by the window system (X: XRender's bilinear filter), where a
// software renderer's own scaling would cost more than the scene; false where the system cannot.
// The rest as x11_scaled_frames.h says today.
bool CanScaleFrames(SDL_Window* window);
bool StartScaledFrames(SDL_Window* window, int frameWidth, int frameHeight);
void EndScaledFrames();
bool ScaledFramesShared(); // the pixels reach the system through shared memory
unsigned char* ScaledFramePixels(int* rowPixels);
void FitScaledFrames(int windowWidth, int windowHeight, int x, int y, int width, int height);
void HandOverScaledFrame();
void ShowScaledFrame();

// ---- keys ---------------------------------------------------------------------------------------

// A key's press or release from the system's message that SDL hands over, as the Windows
// virtual-key code the system's layout and remaps give it; false for other messages and keys
// without a code.
struct NativeKey {
    int code;
    bool down;
};
bool ReadNativeKey(const SDL_SysWMmsg& message, NativeKey* key);

// ---- the dialog's toolkit -----------------------------------------------------------------------

// Windows and controls as the system's toolkit makes them (X: the back end's toolkit; Windows:
// native controls),
// placed by the caller in client pixels of the window. Each action a user takes is reported
// through the hooks with the source the caller gave. The caller keeps the tree, the queue and
// what the gadgets answer; this only makes, shows and frees widgets.
struct NativeWidget;
enum class NativeControl { kPushButton, kRadioButton, kGroupBox, kComboBox, kLabel, kCanvas };
enum class NativeEvent { kAction, kClose, kPaint, kTerminate };
struct ToolkitHooks {
    void (*event)(NativeEvent event, void* source) = nullptr;
};
// Before the first widget: the toolkit's style, and the hooks for the process (the GUI layer's
// own StartToolkit runs it).
void StartNativeToolkit(ToolkitHooks hooks);

// A titled, fixed-size window with a close box, the program's class and icon, shown with its
// outer size w x h and its frame's corner at (x, y).
NativeWidget* MakeNativeWindow(const std::string& title, int x, int y, int w, int h, void* source);
// A control in parent (a window, or a group box, whose radio buttons exclude each other), at
// (x, y) of the window's client area. Texts show as they are (no '&' shortcuts, no '@' symbols).
// nullptr only where the system refuses; a canvas without GL is made all the same and shows
// nothing.
NativeWidget* MakeNativeControl(NativeWidget* parent, NativeControl kind, const std::string& text,
                                int x, int y, int w, int h, void* source);
void FreeNativeWidget(NativeWidget* widget); // and the controls in it
int NativeWidth(NativeWidget* widget);       // client area
int NativeHeight(NativeWidget* widget);
void FocusNative(NativeWidget* widget);
void RedrawNative(NativeWidget* widget);
void SetNativeChecked(NativeWidget* button, bool checked);
bool NativeChecked(NativeWidget* button);
void InsertNativeItem(NativeWidget* combo, int index, const std::string& text);
void SelectNativeItem(NativeWidget* combo, int index); // -1: none
int NativeSelectedItem(NativeWidget* combo);           // -1 when none
// A canvas's GL: made current for drawing; Show puts the picture on the screen, and with
// waitOnScreen returns once it is there: true when it was.
void MakeNativeCanvasCurrent(NativeWidget* canvas);
bool ShowNativeCanvas(NativeWidget* canvas, bool waitOnScreen);

// The toolkit's loop: repaints asked for are made; Wait sleeps until the system has something
// (an input, a timer, the ending signals); Poll handles what is pending without sleeping.
void FlushNative();
void WaitNative();
void PollNative();
bool NativeInputPending(); // system events not handled yet
bool NativeWindowsShown();
struct NativeTimer;
NativeTimer* StartNativeTimer(int periodMs, void (*tick)(void* data), void* data);
void StopNativeTimer(NativeTimer* timer);
