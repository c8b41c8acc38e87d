// The FLTK widgets behind the gadgets: what each class looks like and which events its actions
// queue. Placement and the gadget tree are gui_gadgets.cpp's.

#include "desktop_x11.h"
#include "gui.h"
#include "gui_internal.h"
#include "x11_canvas_gl.h"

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
// text area of a 172-pixel combo box.
constexpr int kFontSize = 11;
// A combo box's height includes its drop-down list; the closed box keeps this height.
constexpr int kComboHeight = 22;

void OnWidget(Fl_Widget*, void* gadget) {
    QueueEvent(EVENT_GADGETACTION, gadget);
}

void OnWindowClose(Fl_Widget*, void* gadget) {
    // FLTK also calls this on Escape; the dialog has no cancel key, only the close box.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    QueueEvent(EVENT_WINDOWCLOSE, gadget);
}

// A captioned group box: an engraved frame with the caption set into its top edge. Children
// sit inside the frame, below the caption.
class GroupBox : public Fl_Group {
public:
    GroupBox(int x, int y, int w, int h, const std::string& caption)
        : Fl_Group(x, y, w, h), caption_(caption) {
        box(FL_FLAT_BOX);
    }

    static_assert(kPanelCaptionHeight == kFontSize + 5, "the caption's line");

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

// The canvas paints itself only through GadgetPaint events: a system expose or a redraw
// request queues one, and the program draws and swaps when it handles it. Its X window is the
// toolkit's, in the visual of its GL (x11_canvas_gl.h), whose context lives on the canvases'
// own connection.
class Canvas : public Fl_Window {
public:
    Canvas(int x, int y, int w, int h, TGadget* gadget)
        : Fl_Window(x, y, w, h), gadget_(gadget), gl_(OpenCanvasGL(fl_display, fl_screen)) {}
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
    void flush() override { QueueEvent(EVENT_GADGETPAINT, gadget_); }
    void draw() override {}
    int handle(int event) override {
        if (event == FL_FOCUS || event == FL_UNFOCUS) return 1;
        return Fl_Window::handle(event);
    }

    void MakeCurrent() {
        if (shown()) MakeCanvasCurrent(gl_, fl_xid(this));
    }
    void Swap() {
        if (!shown()) return;
        // On the screen before the task that waited for it runs.
        const bool first = AwaitingFirstPicture() && X11WindowViewable(fl_display, fl_xid(this));
        if (SwapCanvas(gl_, fl_xid(this), first) && first) FirstPictureShown();
    }

private:
    TGadget* gadget_;
    X11CanvasGL* gl_;
};

// FLTK places a drop-down list from where it last heard its window was, at the server's last
// ConfigureNotify; a manager that moves its frame without one (weston's XWayland, which places
// a window after it has been mapped and drawn) leaves the list far from its box. The window
// asks the server where it is before a list can open.
class TopWindow : public Fl_Double_Window {
public:
    using Fl_Double_Window::Fl_Double_Window;

    void FollowScreenPosition() {
        int screenX, screenY;
        // x() and y(), not position(): the window is already there, and must not be moved.
        if (shown() && X11ScreenPosition(fl_display, fl_xid(this), &screenX, &screenY)) {
            x(screenX);
            y(screenY);
        }
    }
};

// A click, Space or its shortcut opens the list, in a loop of FLTK's own.
class ComboBox : public Fl_Choice {
public:
    using Fl_Choice::Fl_Choice;

    int handle(int event) override {
        if (event == FL_PUSH || event == FL_KEYBOARD || event == FL_SHORTCUT)
            if (auto* top = dynamic_cast<TopWindow*>(top_window())) top->FollowScreenPosition();
        return Fl_Choice::handle(event);
    }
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

void CanvasMakeCurrent(TGraphics* graphics) {
    static_cast<Canvas*>(graphics->native)->MakeCurrent();
}

void CanvasSwap(TGraphics* graphics) {
    static_cast<Canvas*>(graphics->native)->Swap();
}

} // namespace

std::string LiteralText(const std::string& text, bool shortcuts) {
    std::string out;
    for (char c : text) {
        if (c == '@' || (shortcuts && c == '&')) out += c;
        out += c;
    }
    return out;
}

void SetToolkitStyle() {
    FL_NORMAL_SIZE = kFontSize;
}

Fl_Widget* MakeWidget(int gadgetClass, const std::string& text, int x, int y, int w, int h,
                      int style, TGadget* gadget) {
    switch (gadgetClass) {
    case GADGET_BUTTON: {
        Fl_Button* button;
        if (style == BUTTON_RADIO) {
            button = new Fl_Round_Button(x, y, w, h);
            button->type(FL_RADIO_BUTTON);
        } else {
            button = new PushButton(x, y, w, h);
        }
        button->copy_label(LiteralText(text, true).c_str());
        button->callback(OnWidget, gadget);
        return button;
    }
    case GADGET_PANEL: {
        auto* panel = new GroupBox(x, y, w, h, text);
        panel->end();
        return panel;
    }
    case GADGET_COMBOBOX: {
        auto* combo = new ComboBox(x, y, w, std::min(h, kComboHeight));
        combo->callback(OnWidget, gadget);
        return combo;
    }
    case GADGET_LABEL: {
        auto* label = new Fl_Box(x, y, w, h);
        label->copy_label(LiteralText(text, false).c_str());
        label->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
        return label;
    }
    case GADGET_CANVAS: {
        auto* canvas = new Canvas(x, y, w, h, gadget);
        canvas->end();
        return canvas;
    }
    default:
        return nullptr;
    }
}

Fl_Window* MakeWindow(const std::string& text, int x, int y, int w, int h, TGadget* gadget) {
    Fl_Group::current(nullptr);
    auto* window = new TopWindow(x, y, w, h);
    window->end();
    window->copy_label(text.c_str());
    // FLTK would name the icon after the text past its last '/', a piece of a web address.
    window->iconlabel(window->label());
    window->callback(OnWindowClose, gadget);
    return window;
}

void ConnectCanvasGraphics(TGraphics& graphics, Fl_Widget* canvas, int w, int h) {
    graphics.width = w;
    graphics.height = h;
    graphics.native = canvas;
    graphics.makeCurrent = CanvasMakeCurrent;
    graphics.swap = CanvasSwap;
}
