// The gadget tree: creating gadgets on their parents, the desktop, the top-level window on the
// desktop, and what each gadget answers about itself. The widgets are gui_widgets.cpp's, the
// desktop's facts desktop_x11.cpp's.

#include "desktop_x11.h"
#include "gui.h"
#include "gui_internal.h"
#include "platform_reset.h"
#include "system.h"
#include "x11_connection.h"
#include "x11_window_icon.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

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

// Without a display there is nothing to show, and FLTK, asked to open one, would end the
// process with its own message: the connection is opened for it.
bool OpenToolkitConnection() {
    if (fl_display) return true;
    if (!toolkit.error.empty()) return false;
    void* display = OpenX11DisplayFor(
        [](void* opened) { fl_open_display(static_cast<Display*>(opened)); }, &toolkit.error);
    return display != nullptr;
}

// What the window manager reads when it takes a window over is what FLTK wrote while making
// it, in the same requests that map it: the class "FLTK", Motif hints that still allow
// minimise, an empty icon. The server is held for those requests and ours that replace them,
// so the manager never sees FLTK's.
void ShowWithIdentity(Fl_Window* window) {
    GrabX11Server(fl_display);
    window->show();
    Window xid = fl_xid(window);
    SetFixedWindowHints(fl_display, xid);
    if (*AppName()) SetWindowClass(fl_display, xid, AppName());
    SetX11WindowIcon(fl_display, xid);
    ReleaseX11Server(fl_display);
}

// A wait that lets FLTK handle what comes meanwhile.
void PauseInToolkit() {
    Fl::wait(0.005);
}

// The outer size is (w, h) where the manager tells its frame, and the frame's top-left corner
// goes to (x, y): the client area is what the frame leaves. FLTK writes its own Motif hints
// again with the new size; ours replace them as before.
void SetOuterGeometry(Fl_Window* window, int x, int y, int w, int h) {
    FrameExtents e;
    if (!WaitFrameExtents(fl_display, fl_screen, fl_xid(window), PauseInToolkit, &e)) return;
    int clientW = w - (e.left + e.right), clientH = h - (e.top + e.bottom);
    if (clientW < 1 || clientH < 1) return;
    // FLTK gives its windows StaticGravity: the position it moves to is the client area's.
    GrabX11Server(fl_display);
    window->resize(x + e.left, y + e.top, clientW, clientH);
    SetFixedWindowHints(fl_display, fl_xid(window));
    ReleaseX11Server(fl_display);
    Fl::flush();
}

TGadget* NewGadget(int gadgetClass, Fl_Widget* widget, TGadget* parent) {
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
    if (!fl_display) return nullptr;
    TGadget* gadget = NewGadget(GADGET_WINDOW, nullptr, nullptr);
    Fl_Window* window = MakeWindow(text, x, y, w, h, gadget);
    gadget->impl->widget = window;
    ShowWithIdentity(window);
    SetOuterGeometry(window, x, y, w, h);
    return gadget;
}

// Where children's (0, 0) lies in FLTK's coordinates, which count from the enclosing window.
void ClientOrigin(TGadget* group, int& x, int& y) {
    x = y = 0;
    if (!group || !group->impl->widget) return;
    Fl_Widget* widget = group->impl->widget;
    if (!widget->as_window()) {
        x = widget->x();
        y = widget->y();
    }
    x += group->impl->clientLeft;
    y += group->impl->clientTop;
}

void Collect(TGadget* gadget, std::vector<TGadget*>& out) {
    out.push_back(gadget);
    for (TGadget* child : gadget->impl->children)
        Collect(child, out);
}

Fl_Choice* Combo(TGadget* gadget) {
    return gadget->gadgetClass == GADGET_COMBOBOX ? static_cast<Fl_Choice*>(gadget->impl->widget)
                                                  : nullptr;
}

Fl_Button* Button(TGadget* gadget) {
    return gadget->gadgetClass == GADGET_BUTTON ? static_cast<Fl_Button*>(gadget->impl->widget)
                                                : nullptr;
}

} // namespace

void StartToolkit() {
    SetToolkitStyle();
    StartEventSources();
}

bool StartGUI() {
    return OpenToolkitConnection();
}

const char* GUIError() {
    return toolkit.error.c_str();
}

void* GUIConnection() {
    return fl_display;
}

TGadget* TGUIDriver::CreateGadget(int gadgetClass, const std::string& text, int x, int y, int w,
                                  int h, TGadget* group, int style) {
    if (gadgetClass == GADGET_DESKTOP) return Desktop();
    if (gadgetClass == GADGET_WINDOW && !group) return CreateWindow(text, x, y, w, h);

    int originX, originY;
    ClientOrigin(group, originX, originY);
    Fl_Group::current(nullptr);
    TGadget* gadget = NewGadget(gadgetClass, nullptr, group);
    Fl_Widget* widget =
        MakeWidget(gadgetClass, text, originX + x, originY + y, w, h, style, gadget);
    if (!widget) {
        gadget->CleanUp();
        return nullptr;
    }
    gadget->impl->widget = widget;
    if (gadgetClass == GADGET_PANEL && style == PANEL_GROUP) {
        gadget->impl->clientLeft = gadget->impl->clientRight = gadget->impl->clientBottom =
            kPanelFrameWidth;
        gadget->impl->clientTop = kPanelCaptionHeight;
    }
    if (gadgetClass == GADGET_CANVAS) ConnectCanvasGraphics(gadget->impl->graphics, widget, w, h);

    if (group && group->impl->widget) {
        auto* parent = group->impl->widget->as_group();
        if (parent) parent->add(widget);
        Fl_Window* window = widget->window();
        if (window && window->shown()) {
            if (widget->as_window())
                widget->show();
            else
                widget->redraw();
        }
    }
    return gadget;
}

TGadget* Desktop() {
    // Read once each time it is handed out: finding the struts walks the window tree, and a
    // caller asks for the four figures together.
    toolkit.desktopImpl.workArea =
        fl_display ? PrimaryWorkArea(fl_display, fl_screen) : DesktopRect{};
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
    return impl->widget->w() - impl->clientLeft - impl->clientRight;
}

int TGadget::ClientHeight() {
    if (gadgetClass == GADGET_DESKTOP) return impl->workArea.height;
    return impl->widget->h() - impl->clientTop - impl->clientBottom;
}

// Windows keep their size, so there is nothing to lay out again.
void TGadget::SetLayout(int, int, int, int) {}

void TGadget::Activate(int command) {
    Fl_Widget* widget = impl->widget;
    if (!widget) return;
    if (command == ACTIVATE_FOCUS) widget->take_focus();
    if (command == ACTIVATE_REDRAW) widget->redraw();
}

void TGadget::SetSelected(int selected) {
    Fl_Button* button = Button(this);
    if (!button) return;
    if (selected && button->type() == FL_RADIO_BUTTON)
        button->setonly();
    else
        button->value(selected ? 1 : 0);
}

int TGadget::State() {
    Fl_Button* button = Button(this);
    return button && button->value() ? 1 : 0;
}

int TGadget::ItemCount() {
    return int(impl->items.size());
}

std::string TGadget::ItemText(int index) {
    if (index < 0 || index >= ItemCount()) return "";
    return impl->items[size_t(index)];
}

void TGadget::InsertItem(int index, const std::string& text, const std::string&, int, void*, int) {
    Fl_Choice* combo = Combo(this);
    if (!combo) return;
    index = std::clamp(index, 0, ItemCount());
    int selected = combo->value();
    // Adding through a placeholder keeps FLTK from reading '/' as a submenu and '_' as a divider.
    combo->insert(index, "-", 0, nullptr, nullptr, 0);
    combo->replace(index, LiteralText(text, true).c_str());
    impl->items.insert(impl->items.begin() + index, text);
    // FLTK keeps the selection by position; it belongs to the item that was selected.
    if (selected >= index) selected += 1;
    if (selected >= 0)
        combo->value(selected);
    else
        combo->value(static_cast<const Fl_Menu_Item*>(nullptr));
}

void TGadget::SelectItem(int index, int op) {
    Fl_Choice* combo = Combo(this);
    if (!combo || index < 0 || index >= ItemCount()) return;
    if (op == 1)
        combo->value(index);
    else if (combo->value() == index)
        combo->value(static_cast<const Fl_Menu_Item*>(nullptr));
}

int TGadget::SelectedItem() {
    Fl_Choice* combo = Combo(this);
    return combo ? combo->value() : -1;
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
    if (Fl_Widget* widget = impl->widget) {
        if (Fl_Group* parent = widget->parent()) {
            parent->remove(widget);
            parent->redraw();
        }
        widget->hide();
        delete widget; // takes the child widgets with it
        Fl::flush();
    }
    for (TGadget* gadget : gone) {
        delete gadget->impl;
        delete gadget;
    }
    // No picture comes any more from a window that is gone.
    if (Fl::first_window() == nullptr) RunAwaitedTask();
}
