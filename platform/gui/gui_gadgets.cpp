// The gadget tree: creating gadgets on their parents, the desktop, the top-level window on the
// desktop, and what each gadget answers about itself. The widgets and the desktop's facts are
// the window system's (window_system.h).

#include "gui.h"
#include "gui_internal.h"
#include "platform_reset.h"
#include "window_system.h"

#include <algorithm>

namespace {

struct Toolkit {
    std::string error; // why the display could not be opened
    // The desktop gadget, handed out by Desktop() for the whole run.
    TGadgetImpl desktopImpl;
    TGadget desktop = {GADGET_DESKTOP, &desktopImpl};
};
Toolkit toolkit;

// A failed opening may be tried again after a reset; the connection, once open, stays for the
// process, and with it the toolkit's start and the desktop.
const bool resetAdded = AddResetStep([] { toolkit.error.clear(); });

bool OpenToolkitConnection() {
    if (WindowSystemOpen()) return true;
    if (!toolkit.error.empty()) return false;
    return OpenWindowSystem(&toolkit.error);
}

TGadget* NewGadget(int gadgetClass, NativeWidget* widget, TGadget* parent) {
    auto* gadget = new TGadget;
    gadget->gadgetClass = gadgetClass;
    gadget->impl = new TGadgetImpl;
    gadget->impl->widget = widget;
    gadget->impl->parent = parent;
    if (parent) parent->impl->children.push_back(gadget);
    return gadget;
}

// Every window is titled with a close box and keeps its size.
TGadget* CreateWindow(const std::string& text, int x, int y, int w, int h) {
    if (!WindowSystemOpen()) return nullptr;
    TGadget* gadget = NewGadget(GADGET_WINDOW, nullptr, nullptr);
    gadget->impl->widget = MakeNativeWindow(text, x, y, w, h, gadget);
    return gadget;
}

// Where children's (0, 0) lies in the coordinates of the window they are in: a window's, and a
// canvas's (a window of its own), count from itself.
void ClientOrigin(TGadget* group, int& x, int& y) {
    x = y = 0;
    if (!group || !group->impl->widget) return;
    x = group->impl->x + group->impl->clientLeft;
    y = group->impl->y + group->impl->clientTop;
}

// The control a gadget class and style are made of; false for a class that has none.
bool ControlOf(int gadgetClass, int style, NativeControl* kind) {
    switch (gadgetClass) {
    case GADGET_BUTTON:
        *kind = style == BUTTON_RADIO ? NativeControl::kRadioButton : NativeControl::kPushButton;
        return true;
    case GADGET_PANEL:
        *kind = NativeControl::kGroupBox;
        return true;
    case GADGET_COMBOBOX:
        *kind = NativeControl::kComboBox;
        return true;
    case GADGET_LABEL:
        *kind = NativeControl::kLabel;
        return true;
    case GADGET_CANVAS:
        *kind = NativeControl::kCanvas;
        return true;
    default:
        return false;
    }
}

void CanvasMakeCurrent(TGraphics* graphics) {
    MakeNativeCanvasCurrent(static_cast<NativeWidget*>(graphics->native));
}

// On the screen before the task that waited for it runs.
void CanvasSwap(TGraphics* graphics) {
    if (ShowNativeCanvas(static_cast<NativeWidget*>(graphics->native), AwaitingFirstPicture()))
        FirstPictureShown();
}

// Lets a canvas gadget's graphics draw into its widget.
void ConnectCanvasGraphics(TGraphics& graphics, NativeWidget* canvas, int w, int h) {
    graphics.width = w;
    graphics.height = h;
    graphics.native = canvas;
    graphics.makeCurrent = CanvasMakeCurrent;
    graphics.swap = CanvasSwap;
}

void Collect(TGadget* gadget, std::vector<TGadget*>& out) {
    out.push_back(gadget);
    for (TGadget* child : gadget->impl->children)
        Collect(child, out);
}

NativeWidget* Combo(TGadget* gadget) {
    return gadget->gadgetClass == GADGET_COMBOBOX ? gadget->impl->widget : nullptr;
}

NativeWidget* Button(TGadget* gadget) {
    return gadget->gadgetClass == GADGET_BUTTON ? gadget->impl->widget : nullptr;
}

} // namespace

void StartToolkit() {
    StartEventSources();
}

bool StartGUI() {
    return OpenToolkitConnection();
}

const char* GUIError() {
    return toolkit.error.c_str();
}

TGadget* TGUIDriver::CreateGadget(int gadgetClass, const std::string& text, int x, int y, int w,
                                  int h, TGadget* group, int style) {
    if (gadgetClass == GADGET_DESKTOP) return Desktop();
    if (gadgetClass == GADGET_WINDOW && !group) return CreateWindow(text, x, y, w, h);

    int originX, originY;
    ClientOrigin(group, originX, originY);
    TGadget* gadget = NewGadget(gadgetClass, nullptr, group);
    NativeControl kind;
    NativeWidget* widget = ControlOf(gadgetClass, style, &kind)
                               ? MakeNativeControl(group ? group->impl->widget : nullptr, kind,
                                                   text, originX + x, originY + y, w, h, gadget)
                               : nullptr;
    if (!widget) {
        gadget->CleanUp();
        return nullptr;
    }
    gadget->impl->widget = widget;
    if (gadgetClass != GADGET_CANVAS) {
        gadget->impl->x = originX + x;
        gadget->impl->y = originY + y;
    }
    if (gadgetClass == GADGET_PANEL && style == PANEL_GROUP) {
        gadget->impl->clientLeft = gadget->impl->clientRight = gadget->impl->clientBottom =
            kPanelFrameWidth;
        gadget->impl->clientTop = kPanelCaptionHeight;
    }
    if (gadgetClass == GADGET_CANVAS) ConnectCanvasGraphics(gadget->impl->graphics, widget, w, h);
    return gadget;
}

TGadget* Desktop() {
    // Read once each time it is handed out: finding the struts walks the window tree, and a
    // caller asks for the four figures together.
    toolkit.desktopImpl.workArea = WindowSystemOpen() ? PrimaryWorkArea() : DesktopRect{};
    return &toolkit.desktop;
}

TGraphics* CanvasGraphics(TGadget* canvas) {
    return canvas && canvas->gadgetClass == GADGET_CANVAS ? &canvas->impl->graphics : nullptr;
}

int TGadget::ClientX() {
    return gadgetClass == GADGET_DESKTOP ? impl->workArea.x : impl->clientLeft;
}

int TGadget::ClientY() {
    return gadgetClass == GADGET_DESKTOP ? impl->workArea.y : impl->clientTop;
}

int TGadget::ClientWidth() {
    if (gadgetClass == GADGET_DESKTOP) return impl->workArea.width;
    return NativeWidth(impl->widget) - impl->clientLeft - impl->clientRight;
}

int TGadget::ClientHeight() {
    if (gadgetClass == GADGET_DESKTOP) return impl->workArea.height;
    return NativeHeight(impl->widget) - impl->clientTop - impl->clientBottom;
}

// Windows keep their size, so there is nothing to lay out again.
void TGadget::SetLayout(int, int, int, int) {}

void TGadget::Activate(int command) {
    NativeWidget* widget = impl->widget;
    if (!widget) return;
    if (command == ACTIVATE_FOCUS) FocusNative(widget);
    if (command == ACTIVATE_REDRAW) RedrawNative(widget);
}

void TGadget::SetSelected(int selected) {
    if (NativeWidget* button = Button(this)) SetNativeChecked(button, selected != 0);
}

int TGadget::State() {
    NativeWidget* button = Button(this);
    return button && NativeChecked(button) ? 1 : 0;
}

int TGadget::ItemCount() {
    return int(impl->items.size());
}

std::string TGadget::ItemText(int index) {
    if (index < 0 || index >= ItemCount()) return "";
    return impl->items[size_t(index)];
}

void TGadget::InsertItem(int index, const std::string& text, const std::string&, int, void*, int) {
    NativeWidget* combo = Combo(this);
    if (!combo) return;
    index = std::clamp(index, 0, ItemCount());
    InsertNativeItem(combo, index, text);
    impl->items.insert(impl->items.begin() + index, text);
}

void TGadget::SelectItem(int index, int op) {
    NativeWidget* combo = Combo(this);
    if (!combo || index < 0 || index >= ItemCount()) return;
    if (op == 1)
        SelectNativeItem(combo, index);
    else if (NativeSelectedItem(combo) == index)
        SelectNativeItem(combo, -1);
}

int TGadget::SelectedItem() {
    NativeWidget* combo = Combo(this);
    return combo ? NativeSelectedItem(combo) : -1;
}

void TGadget::CleanUp() {
    if (gadgetClass == GADGET_DESKTOP) return;
    std::vector<TGadget*> gone;
    Collect(this, gone);
    DropEvents(
        [&](void* source) { return std::find(gone.begin(), gone.end(), source) != gone.end(); });
    for (TGadget* gadget : gone) {
        if (gadget->gadgetClass == GADGET_CANVAS && CurrentGraphics() == &gadget->impl->graphics)
            SetGraphics(nullptr);
    }

    if (TGadget* parent = impl->parent) {
        auto& siblings = parent->impl->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    if (impl->widget) FreeNativeWidget(impl->widget); // and the controls in it
    for (TGadget* gadget : gone) {
        delete gadget->impl;
        delete gadget;
    }
    // No picture comes any more from a window that is gone.
    if (!NativeWindowsShown()) RunAwaitedTask();
}
