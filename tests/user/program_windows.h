#pragma once

// The program's own two windows as a user finds them: the settings dialog and the 3D view. Both
// carry the program's title; the dialog is told from the view one way, by its height (every view
// is at least as high as the shortest listed resolution, the dialog is far shorter). Each is
// waited for by what it shows: the dialog by its painted logo, the view by the star in its
// centre. The dialog's controls are found where the dialog itself places them. Driving them is
// left to the tests.

#include "harness.h"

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

// A few strongly coloured pixels of a logo file, at their places in the dialog's client area:
// they tell the painted logo from an empty or black canvas. None for a file that does not
// decode or has no such pixels.
struct LogoSample {
    Point at;
    Rgba color;
};
std::vector<LogoSample> LogoSamples(const std::string& path);
bool NearColor(Rgba a, Rgba b); // within what the screen's rounding may change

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

} // namespace user
