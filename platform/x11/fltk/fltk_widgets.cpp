// window_system.h's windows and controls on X11: the FLTK widgets behind each kind, what each
// looks like and which event its actions report, and the windows' identity and outer geometry on
// the X desktop. The gadget tree and what the gadgets answer are the GUI layer's.

#include "desktop_x11.h"
#include "fltk_toolkit.h"
#include "system.h"
#include "window_system.h"
#include "x11_canvas_gl.h"
#include "x11_connection.h"
#include "x11_window_icon.h"

// Fl_X::make_xid, which makes a window's X window in a visual of the caller's, as FLTK's own GL
// window does.
#define FL_INTERNALS
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>

namespace {

// 11 pixels lets "Graphics Resolution:" fit a 128-pixel label and "1920x1080 (32bit, 60Hz)" the
// text area of a 172-pixel combo box; a group box's caption line is 16 pixels high at it, where
// the GUI layer puts a captioned panel's children.
constexpr int kFontSize = 11;
// A combo box's height includes its drop-down list; the closed box keeps this height.
constexpr int kComboHeight = 22;

Fl_Widget* Widget(NativeWidget* widget) {
    return reinterpret_cast<Fl_Widget*>(widget);
}

NativeWidget* Native(Fl_Widget* widget) {
    return reinterpret_cast<NativeWidget*>(widget);
}

// FLTK reads '@' as a symbol and, on buttons and menus (shortcuts), '&' as a shortcut mark;
// this text shows as it is.
std::string LiteralText(const std::string& text, bool shortcuts) {
    std::string out;
    for (char c : text) {
        if (c == '@' || (shortcuts && c == '&')) out += c;
        out += c;
    }
    return out;
}

void OnWidget(Fl_Widget*, void* source) {
    ReportToolkitEvent(NativeEvent::kAction, source);
}

void OnWindowClose(Fl_Widget*, void* source) {
    // FLTK also calls this on Escape; the dialog has no cancel key, only the close box.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    ReportToolkitEvent(NativeEvent::kClose, source);
}

// A captioned group box: an engraved frame with the caption set into its top edge. Children
// sit inside the frame, below the caption.
class GroupBox : public Fl_Group {
public:
    GroupBox(int x, int y, int w, int h, const std::string& caption)
        : Fl_Group(x, y, w, h), caption_(caption) {
        box(FL_FLAT_BOX);
    }

protected:
    void draw() override {
        if (damage() & ~FL_DAMAGE_CHILD) {
            fl_color(color());
            fl_rectf(x(), y(), w(), h());
            fl_font(labelfont(), labelsize());
            int half = fl_height() / 2;
            fl_draw_box(FL_ENGRAVED_FRAME, x(), y() + half, w(), h() - half, color());
            if (!caption_.empty()) {
                int width = int(fl_width(caption_.c_str()));
                fl_color(color());
                fl_rectf(x() + 6, y(), width + 4, fl_height());
                fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
                fl_draw(caption_.c_str(), x() + 8, y() + fl_height() - fl_descent());
            }
        }
        draw_children();
    }

private:
    std::string caption_;
};

// The canvas paints itself only through paint events: a system expose or a redraw request
// reports one, and the program draws and shows it when it handles it. Its X window is the
// toolkit's, in the visual of its GL (x11_canvas_gl.h), whose context lives on the canvases'
// own connection.
class Canvas : public Fl_Window {
public:
    Canvas(int x, int y, int w, int h, void* source)
        : Fl_Window(x, y, w, h), source_(source), gl_(OpenCanvasGL(fl_display, fl_screen)) {}
    ~Canvas() override {
        hide();
        CloseCanvasGL(gl_);
    }

    // Without a GL visual the canvas stays hidden and paints nothing; the dialog works on.
    void show() override {
        if (!gl_) return;
        if (!shown())
            Fl_X::make_xid(this, static_cast<XVisualInfo*>(CanvasVisual(gl_)), CanvasColormap(gl_));
        Fl_Window::show();
    }
    void hide() override {
        if (gl_) EndCanvasContext(gl_);
        Fl_Window::hide();
    }
    void flush() override { ReportToolkitEvent(NativeEvent::kPaint, source_); }
    void draw() override {}
    int handle(int event) override {
        if (event == FL_FOCUS || event == FL_UNFOCUS) return 1;
        return Fl_Window::handle(event);
    }

    void MakeCurrent() {
        if (shown()) MakeCanvasCurrent(gl_, fl_xid(this));
    }
    bool Show(bool waitOnScreen) {
        if (!shown()) return false;
        const bool wait = waitOnScreen && X11WindowViewable(fl_display, fl_xid(this));
        return SwapCanvas(gl_, fl_xid(this), wait) && wait;
    }

private:
    void* source_;
    X11CanvasGL* gl_;
};

// FLTK's buttons answer Space when focused; a focused push button takes Enter as well.
class PushButton : public Fl_Button {
public:
    using Fl_Button::Fl_Button;

    int handle(int event) override {
        if (event == FL_KEYBOARD && Fl::focus() == this &&
            (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
            do_callback();
            return 1;
        }
        return Fl_Button::handle(event);
    }
};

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

Fl_Widget* MakeWidget(NativeControl kind, const std::string& text, int x, int y, int w, int h,
                      void* source) {
    switch (kind) {
    case NativeControl::kPushButton:
    case NativeControl::kRadioButton: {
        Fl_Button* button;
        if (kind == NativeControl::kRadioButton) {
            button = new Fl_Round_Button(x, y, w, h);
            button->type(FL_RADIO_BUTTON);
        } else {
            button = new PushButton(x, y, w, h);
        }
        button->copy_label(LiteralText(text, true).c_str());
        button->callback(OnWidget, source);
        return button;
    }
    case NativeControl::kGroupBox: {
        auto* panel = new GroupBox(x, y, w, h, text);
        panel->end();
        return panel;
    }
    case NativeControl::kComboBox: {
        auto* combo = new Fl_Choice(x, y, w, std::min(h, kComboHeight));
        combo->callback(OnWidget, source);
        return combo;
    }
    case NativeControl::kLabel: {
        auto* label = new Fl_Box(x, y, w, h);
        label->copy_label(LiteralText(text, false).c_str());
        label->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
        return label;
    }
    case NativeControl::kCanvas: {
        auto* canvas = new Canvas(x, y, w, h, source);
        canvas->end();
        return canvas;
    }
    }
    return nullptr;
}

Fl_Choice* Combo(NativeWidget* combo) {
    return static_cast<Fl_Choice*>(Widget(combo));
}

Fl_Button* Button(NativeWidget* button) {
    return static_cast<Fl_Button*>(Widget(button));
}

} // namespace

void SetToolkitStyle() {
    FL_NORMAL_SIZE = kFontSize;
}

NativeWidget* MakeNativeWindow(const std::string& title, int x, int y, int w, int h, void* source) {
    Fl_Group::current(nullptr);
    auto* window = new Fl_Double_Window(x, y, w, h);
    window->end();
    window->copy_label(title.c_str());
    // FLTK would name the icon after the text past its last '/', a piece of a web address.
    window->iconlabel(window->label());
    window->callback(OnWindowClose, source);
    ShowWithIdentity(window);
    SetOuterGeometry(window, x, y, w, h);
    return Native(window);
}

// FLTK places a window's controls, also those in a group, in the window's coordinates.
NativeWidget* MakeNativeControl(NativeWidget* parent, NativeControl kind, const std::string& text,
                                int x, int y, int w, int h, void* source) {
    Fl_Group::current(nullptr);
    Fl_Widget* widget = MakeWidget(kind, text, x, y, w, h, source);
    if (!widget || !parent) return Native(widget);
    if (Fl_Group* group = Widget(parent)->as_group()) group->add(widget);
    Fl_Window* window = widget->window();
    if (window && window->shown()) {
        if (widget->as_window())
            widget->show();
        else
            widget->redraw();
    }
    return Native(widget);
}

void FreeNativeWidget(NativeWidget* native) {
    Fl_Widget* widget = Widget(native);
    if (!widget) return;
    if (Fl_Group* parent = widget->parent()) {
        parent->remove(widget);
        parent->redraw();
    }
    widget->hide();
    delete widget; // takes the child widgets with it
    Fl::flush();
}

int NativeWidth(NativeWidget* widget) {
    return Widget(widget)->w();
}

int NativeHeight(NativeWidget* widget) {
    return Widget(widget)->h();
}

void FocusNative(NativeWidget* widget) {
    Widget(widget)->take_focus();
}

void RedrawNative(NativeWidget* widget) {
    Widget(widget)->redraw();
}

void SetNativeChecked(NativeWidget* native, bool checked) {
    Fl_Button* button = Button(native);
    if (checked && button->type() == FL_RADIO_BUTTON)
        button->setonly();
    else
        button->value(checked ? 1 : 0);
}

bool NativeChecked(NativeWidget* button) {
    return Button(button)->value() != 0;
}

void InsertNativeItem(NativeWidget* native, int index, const std::string& text) {
    Fl_Choice* combo = Combo(native);
    int selected = combo->value();
    // Adding through a placeholder keeps FLTK from reading '/' as a submenu and '_' as a divider.
    combo->insert(index, "-", 0, nullptr, nullptr, 0);
    combo->replace(index, LiteralText(text, true).c_str());
    // FLTK keeps the selection by position; it belongs to the item that was selected.
    if (selected >= index) selected += 1;
    if (selected >= 0)
        combo->value(selected);
    else
        combo->value(static_cast<const Fl_Menu_Item*>(nullptr));
}

void SelectNativeItem(NativeWidget* native, int index) {
    Fl_Choice* combo = Combo(native);
    if (index >= 0)
        combo->value(index);
    else
        combo->value(static_cast<const Fl_Menu_Item*>(nullptr));
}

int NativeSelectedItem(NativeWidget* combo) {
    return Combo(combo)->value();
}

void MakeNativeCanvasCurrent(NativeWidget* canvas) {
    static_cast<Canvas*>(Widget(canvas))->MakeCurrent();
}

bool ShowNativeCanvas(NativeWidget* canvas, bool waitOnScreen) {
    return static_cast<Canvas*>(Widget(canvas))->Show(waitOnScreen);
}
