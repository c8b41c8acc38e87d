/*
 * Builds the settings dialog, runs its event loop and turns the selected item and screen mode into
 * a DisplayChoice. An event is first classified without side effects, then carried out, and the
 * resulting action tells the loop whether to go on. One static SettingsDialog holds the parts, and
 * building, launching and resetting replace its contents. The build must come first, since
 * painting and launching use the gadgets it creates.
 */
#include "settings_dialog.h"

#include "display_window.h"
#include "draw2d.h"
#include "flip.h"
#include "graphics_modes.h"
#include "graphics_target.h"
#include "gui.h"
#include "pixmap.h"
#include "platform_reset.h"
#include "resolution_list.h"

#include <cstdlib>
#include <string>

namespace {

SettingsDialog settingsDialog;

// Clearing the struct at the end leaves null pointers, so a second reset does not clean up the
// window or delete the logo again. The window is tested because a launch has already cleaned it up
// and set it to null.
void ResetSettingsDialog() {
    SettingsDialog& d = settingsDialog;
    if (d.window) d.window->CleanUp();
    FreeTimer(d.redrawTimer);
    delete d.logo;
    d = {};
}
const bool resetAdded = AddResetStep(ResetSettingsDialog);

TGadget* Create(int gadgetClass, const char* text, int x, int y, int w, int h, TGadget* group,
                int style) {
    return TGUIDriver::CreateGadget(gadgetClass, text, x, y, w, h, group, style);
}

} // namespace

// A 1920 by 1040 work area starting at (0, 40) gives x = 0 + 960 - 256 = 704 and y = 40 + 520 -
// 240 = 320.
DialogPosition DialogWindowPosition(int workX, int workY, int workWidth, int workHeight) {
    return {workX + workWidth / 2 - kDialogWidth / 2, workY + workHeight / 2 - kDialogHeight / 2};
}

int LogoCanvasHeight(const TPixmap* logo) {
    return logo ? logo->height : kLogoHeight;
}

DialogAction DialogEventAction(const SettingsDialog& dialog, int event, void* source) {
    switch (event) {
    case EVENT_WINDOWCLOSE:
    case EVENT_APPTERMINATE:
        return DialogAction::End;
    case EVENT_GADGETACTION:
        if (source == dialog.cancel) return DialogAction::End;
        if (source == dialog.launch) return DialogAction::Launch;
        return DialogAction::Ignore;
    case EVENT_TIMERTICK:
        // The null test keeps a tick without a source from matching a dialog that has no timer.
        return dialog.redrawTimer && source == dialog.redrawTimer ? DialogAction::Repaint
                                                                  : DialogAction::Ignore;
    case EVENT_GADGETPAINT:
        return DialogAction::Paint;
    default:
        return DialogAction::Ignore;
    }
}

// A key such as "1280x720" is split at the x into 1280 and 720. An index of -1, one past the table
// or one whose slot is empty falls through to the desktop size for fullscreen, or stays 0 by 0 for
// a window.
DisplayChoice LaunchChoice(int item, int fullscreenState) {
    DisplayChoice choice;
    // Any state other than exactly 1 counts as windowed.
    choice.fullscreen = fullscreenState == 1 ? 1 : 0;
    if (item >= 0 && item < kResolutionKeySlots && !resolutionKeys[size_t(item)].empty()) {
        const std::string& key = resolutionKeys[size_t(item)];
        std::size_t x = key.find('x');
        choice.width = std::atoi(key.substr(0, x).c_str());
        choice.height = std::atoi(key.substr(x + 1).c_str());
    } else if (choice.fullscreen) {
        DesktopSize(choice.width, choice.height);
    }
    return choice;
}

SettingsDialog& BuildSettingsDialog() {
    SettingsDialog& d = settingsDialog;
    TGadget* desktop = Desktop();
    DialogPosition position = DialogWindowPosition(desktop->ClientX(), desktop->ClientY(),
                                                   desktop->ClientWidth(), desktop->ClientHeight());
    // A second build starts afresh: the first one's timer is freed, not left ticking.
    FreeTimer(d.redrawTimer);
    delete d.logo;
    d = SettingsDialog{};
    d.redrawTimer = TTimer::Create(60);
    d.logo = LoadPixmap("logo/logo.png");
    // Filling writes just the slots it uses, so keys from a longer earlier list would otherwise
    // survive behind the new ones.
    resolutionKeys.fill("");
    AppTitle(kAppTitle);

    d.window = Create(GADGET_WINDOW, kAppTitle, position.x, position.y, kDialogWidth, kDialogHeight,
                      nullptr, WINDOW_TITLEBAR);
    d.canvas = Create(GADGET_CANVAS, "", 0, 0, kDialogWidth, LogoCanvasHeight(d.logo), d.window, 0);
    d.canvas->SetLayout(1, 1, 1, 1);
    d.canvas->Activate(ACTIVATE_FOCUS);
    d.panel = Create(GADGET_PANEL, "Demo Graphics settings", kPanelLeft, kPanelTop,
                     kDialogWidth - 25, kDialogHeight - kLogoHeight - 50, d.window, PANEL_GROUP);

    // Parents the control to the panel, which is why the rectangles are relative to it; the panel
    // must be created before the first call.
    auto place = [&](int gadgetClass, const char* text, DialogControlRect r, int style) {
        return Create(gadgetClass, text, r.x, r.y, r.width, r.height, d.panel, style);
    };
    place(GADGET_LABEL, "Graphics Resolution:", kResolutionLabelRect, 0);
    d.combo = place(GADGET_COMBOBOX, "", kComboRect, 0);
    FillResolutionList(d.combo);
    place(GADGET_LABEL, "Screen Mode:", kScreenModeLabelRect, 0);
    d.fullscreen = place(GADGET_BUTTON, "Fullscreen", kFullscreenRect, BUTTON_RADIO);
    d.windowed = place(GADGET_BUTTON, "Windowed", kWindowedRect, BUTTON_RADIO);
    // Fullscreen is the preset, so launching without touching the buttons asks for it.
    d.fullscreen->SetSelected(1);
    d.launch = place(GADGET_BUTTON, "Launch Demo", kLaunchRect, BUTTON_PUSH);
    d.cancel = place(GADGET_BUTTON, "Cancel", kCancelRect, BUTTON_PUSH);
    return d;
}

void PaintSettingsDialog(const SettingsDialog& dialog) {
    SetGraphics(CanvasGraphics(dialog.canvas));
    Begin2D(); // face culling off, a pixel projection
    // A logo 400 pixels wide starts at 256 - 200 = 56. Without one, the canvas is cleared instead.
    if (dialog.logo)
        DrawPixmap(dialog.logo, float(kDialogWidth / 2 - dialog.logo->width / 2), 0);
    else
        Cls();
    End2D();
    Flip(1);
}

DisplayChoice LaunchSettingsDialog(SettingsDialog& dialog) {
    // The gadgets must be read before CleanUp, which takes them away with the window.
    DisplayChoice choice = LaunchChoice(dialog.combo->SelectedItem(), dialog.fullscreen->State());
    // The temporary copies the timer and logo before the assignment overwrites them; the gadget
    // pointers become null, so a later reset skips the window.
    dialog.window->CleanUp();
    // The gadgets went with the window; the timer keeps ticking and the logo stays loaded.
    dialog = SettingsDialog{.redrawTimer = dialog.redrawTimer, .logo = dialog.logo};
    return choice;
}

DialogAction HandleDialogEvent(SettingsDialog& dialog, int event, void* source,
                               DisplayChoice& choice) {
    const DialogAction action = DialogEventAction(dialog, event, source);
    switch (action) {
    case DialogAction::Repaint:
        // A tick just requests a redraw; the drawing happens when the paint event arrives.
        dialog.canvas->Activate(ACTIVATE_REDRAW);
        break;
    case DialogAction::Paint:
        PaintSettingsDialog(dialog);
        break;
    case DialogAction::Launch:
        choice = LaunchSettingsDialog(dialog);
        break;
    case DialogAction::End:
    case DialogAction::Ignore:
        break;
    }
    return action;
}

// choice is written by the launch action alone, so it is returned on that path and the end path
// returns nullopt. Repaint, Paint and Ignore go back to waiting for the next event.
std::optional<DisplayChoice> RunSettingsDialog() {
    SettingsDialog& dialog = BuildSettingsDialog();
    DisplayChoice choice;
    for (;;) {
        const int event = WaitEvent();
        const DialogAction action = HandleDialogEvent(dialog, event, EventSource(), choice);
        if (action == DialogAction::Launch) return choice;
        if (action == DialogAction::End) return std::nullopt;
    }
}
