#pragma once

#include "display_choice.h"

#include <optional>

struct TGadget;
struct TPixmap;
struct TTimer;

// Shows the settings dialog and returns the choice after "Launch Demo", the dialog window
// gone. "Cancel", the close box and a terminate request return no choice, the window still up:
// the caller ends the program then. The platform must have been started (StartPlatform).
std::optional<DisplayChoice> RunSettingsDialog();

// The dialog's parts, made once; the timer and the logo outlive the window.
struct SettingsDialog {
    TTimer* redrawTimer = nullptr;
    TPixmap* logo = nullptr; // nullptr when logo/logo.png is missing or undecodable
    TGadget* window = nullptr;
    TGadget* canvas = nullptr;
    TGadget* panel = nullptr;
    TGadget* combo = nullptr;
    TGadget* fullscreen = nullptr;
    TGadget* windowed = nullptr;
    TGadget* launch = nullptr;
    TGadget* cancel = nullptr;
};

inline constexpr const char* kAppTitle =
    "Gravity Demo by Marvolen [https://gravity-demo.example.org]";
inline constexpr int kDialogWidth = 512, kDialogHeight = 480; // outer size, frame included
inline constexpr int kLogoHeight = 256;                       // the height the layout is made for
inline constexpr int kPanelLeft = 10, kPanelTop = kLogoHeight + 10;

// Where the panel's controls sit, in the panel's client coordinates.
struct DialogControlRect {
    int x, y, width, height;
};
inline constexpr DialogControlRect kResolutionLabelRect{96, 27, 128, 24};
inline constexpr DialogControlRect kComboRect{224, 24, 172, 32};
inline constexpr DialogControlRect kScreenModeLabelRect{96, 51, 128, 24};
inline constexpr DialogControlRect kFullscreenRect{224, 48, 96, 24};
inline constexpr DialogControlRect kWindowedRect{320, 48, 96, 24};
inline constexpr DialogControlRect kLaunchRect{112, 86, 128, 24};
inline constexpr DialogControlRect kCancelRect{256, 86, 128, 24};

struct DialogPosition {
    int x, y;
};
// The window's top-left corner, centred by integer halves on the desktop work area that starts
// at (workX, workY) and has that size.
DialogPosition DialogWindowPosition(int workX, int workY, int workWidth, int workHeight);
// The logo's own height; without a logo the canvas keeps the designed height and shows black.
int LogoCanvasHeight(const TPixmap* logo);

enum class DialogAction { Ignore, Repaint, Paint, Launch, End };
// What the event asks of the dialog, decided without doing it.
DialogAction DialogEventAction(const SettingsDialog& dialog, int event, void* source);
// Handles one event as the dialog's loop does and returns what it did: Repaint asked the canvas
// to repaint, Paint painted it, Launch filled `choice` and freed the window. End leaves all as
// it is, and the loop returns no choice.
DialogAction HandleDialogEvent(SettingsDialog& dialog, int event, void* source,
                               DisplayChoice& choice);

// The display for combo item `item` (-1: none) and the Fullscreen button's state. Without a
// selected item fullscreen takes the desktop's size, and a window 0 by 0, which the display
// makes as large as the work area holds with its frame. A launch always opens a display.
DisplayChoice LaunchChoice(int item, int fullscreenState);

// The steps RunSettingsDialog is made of: build the window, paint the logo canvas, and the
// launch, which frees the window.
SettingsDialog& BuildSettingsDialog();
void PaintSettingsDialog(const SettingsDialog& dialog);
DisplayChoice LaunchSettingsDialog(SettingsDialog& dialog);
