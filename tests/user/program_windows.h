#pragma once

// The program's own two windows as a user finds them: the settings dialog and the 3D view. Both
// carry the program's title; the dialog is told from the view one way, by its height (every view
// is at least as high as the shortest listed resolution, the dialog is far shorter). Each is
// waited for by what it shows: the dialog by its painted logo, the view by the star in its
// centre. The dialog's controls are found where the dialog itself places them. Driving them is
// left to the tests.

#include "harness.h"

#include <ostream>
#include <string>
#include <vector>

namespace user {

extern const std::string kTitle;    // the title both windows carry
extern const std::string kLogoPath; // the logo the build puts beside the program

enum class Control { Combo, Fullscreen, Windowed, Launch, Cancel };

struct Point {
    int x = 0, y = 0;
};

// The control's centre in the dialog's client area.
Point ControlCentre(Control control);
void ClickControl(WindowId dialog, Control control);

bool IsDialog(WindowId window);
WindowId FindDialog(); // the mapped dialog, or 0
WindowId FindView();   // the mapped 3D view, or 0
// The 3D view of the program with this process id (_NET_WM_PID), or 0: one among several
// instances'.
WindowId ViewOf(pid_t pid);

// A few strongly coloured pixels of a logo file, at their places in the dialog's client area:
// they tell the painted logo from an empty or black canvas. None for a file that does not
// decode or has no such pixels.
struct LogoSample {
    Point at;
    Rgba color;
};
std::vector<LogoSample> LogoSamples(const std::string& path);
bool NearColor(Rgba a, Rgba b); // within what the screen's rounding may change

// What differs between the window's _NET_WM_ICON images and the program's icon files of 16, 24,
// 32, 48, 64 and 128 pixels (icon/icon-N.png), pixel for pixel, in words; "" when they are the
// same.
std::string IconDifferences(WindowId window);

bool IsYellow(Rgba p); // the star's colour
bool ShowsStar(WindowId view);

// Waits for the dialog to show its logo canvas painted, then lets the window manager focus it,
// after which it takes clicks. With a logo that decodes, "painted" means a few of its most
// coloured pixels show where the dialog puts them; with none (logo "" or a broken file), that
// the canvas no longer shows the window's grey. 0 when the program ends or time runs out.
WindowId WaitDialog(Program& program, double seconds = 30, const std::string& logo = kLogoPath);

// Waits for the 3D view's first frame (the star in its centre): only from then on does it take
// input, as opening the display clears what came before. 0 when the program ends first.
WindowId WaitView(Program& program, double seconds = 60);

// The dialog, "Windowed", "Launch Demo", and the view focused once it shows the star.
WindowId OpenWindowedView(Program& program, double seconds = 60);

// ---- the resolution list ----

struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Size& size);

// The sizes the dialog must list, worked out here from SDL's modes of the display named (DISPLAY
// when empty), apart from the program's own code: exactly 60 Hz, 16 bits or more, at least
// kMinResolutionHeight lines, the first of each size, in SDL's order. *desktop, when given, gets
// the desktop's size.
std::vector<Size> ExpectedResolutions(Size* desktop = nullptr, const std::string& display = "");

// Opens the dialog's drop-down list and returns its window, 0 when none opens. The list is the
// top-level window that bypasses the window manager and was not there before the click (a
// manager's own panels, such as icewm's task bar, bypass it too). A click that came before the
// dialog took input is given again.
WindowId OpenResolutionList(WindowId dialog);

// Opens the list with Space, as the box has the focus; returns its window, 0 when none opens.
WindowId OpenFocusedResolutionList();

// Presses the first button on the list's box and keeps it held, with the pointer moved into the
// list that opens, as a drag through its items goes; returns the list's window. When none opens,
// the button is let go and 0 returned.
WindowId HoldResolutionListOpen(WindowId dialog);

// Opens the list, moves its highlight by `steps` items (down when positive, up when negative;
// it stops at the list's ends), picks that item with Enter and waits for the list to close.
// False when the list does not open and close again.
bool MoveInResolutionList(WindowId dialog, int steps, double seconds = 10);

} // namespace user
