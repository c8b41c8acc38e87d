#include "gui.h"

#include "graphics.h"
#include "system.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

struct TGadgetImpl {
    Fl_Widget* widget = nullptr; // none for the desktop
    TGadget* parent = nullptr;
    std::vector<TGadget*> children;
    // Insets of the client area, to which children's coordinates are relative.
    int clientLeft = 0, clientTop = 0, clientRight = 0, clientBottom = 0;
    int layout[4] = {0, 0, 0, 0};
    std::vector<std::string> items; // combo box
    TGraphics graphics;             // canvas
};

namespace {

// 11 pixels lets "Graphics Resolution:" fit a 128-pixel label and "1920x1080 (32bit, 60Hz)" the
// text area of a 172-pixel combo box.
constexpr int kFontSize = 11;
// A combo box's height includes its drop-down list; the closed box keeps this height.
constexpr int kComboHeight = 22;
constexpr std::size_t kMaxPendingEvents = 256;

struct Event {
    int id;
    void* source;
};

std::deque<Event> pending;
void* currentSource = nullptr;

// A timer's tick that finds one of its ticks still waiting is folded into it.
void Post(int id, void* source, bool tick = false) {
    if (tick) {
        for (const Event& event : pending)
            if (event.id == id && event.source == source) return;
    }
    if (pending.size() < kMaxPendingEvents) pending.push_back({id, source});
}

// FLTK reads '@' as a symbol and, on buttons and menus, '&' as a shortcut mark; our texts show
// as they are.
std::string Literal(const std::string& text, bool shortcuts) {
    std::string out;
    for (char c : text) {
        if (c == '@' || (shortcuts && c == '&')) out += c;
        out += c;
    }
    return out;
}

void StartToolkit() {
    static bool started = false;
    if (started) return;
    started = true;
    FL_NORMAL_SIZE = kFontSize;
}

// FLTK puts in an X I/O error handler of its own when it opens the display; the platform's
// handler, if any, stays in charge. Without a display there is nothing to show: one line says
// so, where FLTK would print its own.
void OpenDisplay() {
    if (fl_display) return;
    XIOErrorHandler platformHandler = XSetIOErrorHandler(nullptr);
    XSetIOErrorHandler(platformHandler);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = XDisplayName(nullptr);
        std::fprintf(stderr, "gravity-demo: cannot open the X display %s\n",
                     *name ? name : "(DISPLAY is not set)");
        EndProcess(1);
    }
    fl_open_display(display);
    XSetIOErrorHandler(platformHandler);
}

void OnTerminateFd(int fd, void*) {
    // The descriptor stays readable; one request is enough.
    Fl::remove_fd(fd);
    Post(EVENT_APPTERMINATE, nullptr);
}

void StartEventSources() {
    static bool started = false;
    if (started) return;
    started = true;
    int fd = TerminateSignalFd();
    if (fd >= 0) Fl::add_fd(fd, FL_READ, OnTerminateFd);
}

void OnWidget(Fl_Widget*, void* gadget) {
    Post(EVENT_GADGETACTION, gadget);
}

void OnWindowClose(Fl_Widget*, void* gadget) {
    // FLTK also calls this on Escape; the dialog has no cancel key, only the close box.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    Post(EVENT_WINDOWCLOSE, gadget);
}

void OnTimer(void* data) {
    auto* timer = static_cast<TTimer*>(data);
    Post(timer->event, timer, true);
    Fl::repeat_timeout(timer->periodMs / 1000.0, OnTimer, data);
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
// request queues one, and the program draws and swaps when it handles it.
class Canvas : public Fl_Gl_Window {
public:
    Canvas(int x, int y, int w, int h, TGadget* gadget)
        : Fl_Gl_Window(x, y, w, h), gadget_(gadget) {
        mode(FL_RGB | FL_DOUBLE);
    }

    // Without a GL visual the canvas stays hidden and paints nothing; the dialog works on.
    void show() override {
        if (can_do()) Fl_Gl_Window::show();
    }
    void flush() override { Post(EVENT_GADGETPAINT, gadget_); }
    void draw() override {}
    int handle(int event) override {
        if (event == FL_FOCUS || event == FL_UNFOCUS) return 1;
        return Fl_Gl_Window::handle(event);
    }

private:
    TGadget* gadget_;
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
    auto* canvas = static_cast<Canvas*>(graphics->native);
    if (canvas->shown()) canvas->make_current();
}

void CanvasSwap(TGraphics* graphics) {
    auto* canvas = static_cast<Canvas*>(graphics->native);
    if (canvas->shown()) canvas->swap_buffers();
}

Atom XAtom(const char* name) {
    return XInternAtom(fl_display, name, False);
}

// Up to count 32-bit items of a property; false when it is not there in that form.
bool ReadCardinals(Window window, Atom property, Atom type, long* out, unsigned long count,
                   unsigned long* got) {
    Atom actualType;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(fl_display, window, property, 0, long(count), False, type, &actualType,
                           &format, &items, &after, &data) != Success)
        return false;
    bool ok = data && format == 32 && actualType == type;
    if (ok) {
        *got = std::min(items, count);
        std::copy_n(reinterpret_cast<long*>(data), *got, out);
    }
    if (data) XFree(data);
    return ok;
}

// True when a window manager runs that reports the frames it adds (_NET_FRAME_EXTENTS).
bool ManagerReportsFrames() {
    Window root = RootWindow(fl_display, fl_screen);
    long check = 0;
    unsigned long got = 0;
    if (!ReadCardinals(root, XAtom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, &check, 1, &got) ||
        got != 1)
        return false;
    std::vector<long> supported(512);
    if (!ReadCardinals(root, XAtom("_NET_SUPPORTED"), XA_ATOM, supported.data(), supported.size(),
                       &got))
        return false;
    long frameExtents = long(XAtom("_NET_FRAME_EXTENTS"));
    return std::find(supported.begin(), supported.begin() + long(got), frameExtents) !=
           supported.begin() + long(got);
}

// The frame the manager put around a mapped window: left, right, top, bottom. It sets them
// when it takes the window over, so this waits a moment for them.
bool WaitFrameExtents(Fl_Window* window, long extents[4]) {
    Atom property = XAtom("_NET_FRAME_EXTENTS");
    for (int attempt = 0; attempt < 200; ++attempt) {
        unsigned long got = 0;
        if (ReadCardinals(fl_xid(window), property, XA_CARDINAL, extents, 4, &got) && got == 4)
            return true;
        Fl::wait(0.005);
    }
    return false;
}

// The window's size is its outer size where the manager tells its frame: the client area is
// what the frame leaves, and the frame's top-left corner goes to (x, y).
void FitFrame(Fl_Window* window, int x, int y, int w, int h) {
    long e[4];
    if (!ManagerReportsFrames() || !WaitFrameExtents(window, e)) return;
    int clientW = w - int(e[0] + e[1]), clientH = h - int(e[2] + e[3]);
    if (clientW < 1 || clientH < 1) return;
    window->resize(x + int(e[0]), y + int(e[2]), clientW, clientH);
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
        button->copy_label(Literal(text, true).c_str());
        button->callback(OnWidget, gadget);
        return button;
    }
    case GADGET_PANEL: {
        auto* panel = new GroupBox(x, y, w, h, text);
        panel->end();
        return panel;
    }
    case GADGET_COMBOBOX: {
        auto* combo = new Fl_Choice(x, y, w, std::min(h, kComboHeight));
        combo->callback(OnWidget, gadget);
        return combo;
    }
    case GADGET_LABEL: {
        auto* label = new Fl_Box(x, y, w, h);
        label->copy_label(Literal(text, false).c_str());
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

// Every window is titled with a close box and keeps its size: FLTK makes a window without a
// resizable child fixed, and the manager then offers no maximise either.
TGadget* CreateWindow(const std::string& text, int x, int y, int w, int h) {
    OpenDisplay();
    Fl_Group::current(nullptr);
    auto* window = new Fl_Double_Window(x, y, w, h);
    window->end();
    window->copy_label(text.c_str());
    TGadget* gadget = NewGadget(GADGET_WINDOW, window, nullptr);
    window->callback(OnWindowClose, gadget);
    window->show();
    FitFrame(window, x, y, w, h);
    return gadget;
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

int TakeEvent() {
    Event event = pending.front();
    pending.pop_front();
    currentSource = event.source;
    return event.id;
}

} // namespace

TGadget* TGUIDriver::CreateGadget(int gadgetClass, const std::string& text, int x, int y, int w,
                                  int h, TGadget* group, int style) {
    StartToolkit();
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
    if (gadgetClass == GADGET_CANVAS) {
        TGraphics& graphics = gadget->impl->graphics;
        graphics.width = w;
        graphics.height = h;
        graphics.native = widget;
        graphics.makeCurrent = CanvasMakeCurrent;
        graphics.swap = CanvasSwap;
    }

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
    static TGadget desktop = [] {
        TGadget gadget;
        gadget.gadgetClass = GADGET_DESKTOP;
        gadget.impl = new TGadgetImpl;
        return gadget;
    }();
    return &desktop;
}

TGraphics* CanvasGraphics(TGadget* canvas) {
    return canvas && canvas->gadgetClass == GADGET_CANVAS ? &canvas->impl->graphics : nullptr;
}

int TGadget::ClientWidth() {
    if (gadgetClass == GADGET_DESKTOP) {
        OpenDisplay();
        int x, y, w, h;
        Fl::screen_work_area(x, y, w, h, 0);
        return w;
    }
    return impl->widget->w() - impl->clientLeft - impl->clientRight;
}

int TGadget::ClientHeight() {
    if (gadgetClass == GADGET_DESKTOP) {
        OpenDisplay();
        int x, y, w, h;
        Fl::screen_work_area(x, y, w, h, 0);
        return h;
    }
    return impl->widget->h() - impl->clientTop - impl->clientBottom;
}

// Windows are not resizable, so the layout is only kept.
void TGadget::SetLayout(int left, int right, int top, int bottom) {
    impl->layout[0] = left;
    impl->layout[1] = right;
    impl->layout[2] = top;
    impl->layout[3] = bottom;
}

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
    combo->replace(index, Literal(text, true).c_str());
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
    auto isGone = [&](void* source) {
        return std::find(gone.begin(), gone.end(), source) != gone.end();
    };
    std::erase_if(pending, [&](const Event& event) { return isGone(event.source); });
    if (isGone(currentSource)) currentSource = nullptr;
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
}

TTimer* TTimer::Create(float hertz, int event) {
    if (!(hertz > 0)) return nullptr;
    auto* timer = new TTimer;
    // A rate above 1000 Hz still ticks once a millisecond rather than spinning.
    timer->periodMs = std::max(1, int(1000 / hertz));
    timer->event = event ? event : EVENT_TIMERTICK;
    Fl::add_timeout(timer->periodMs / 1000.0, OnTimer, timer);
    return timer;
}

void FreeTimer(TTimer* timer) {
    if (!timer) return;
    Fl::remove_timeout(OnTimer, timer);
    std::erase_if(pending, [&](const Event& e) { return e.source == timer; });
    if (currentSource == timer) currentSource = nullptr;
    delete timer;
}

void PostEvent(int id, void* source) {
    Post(id, source, id == EVENT_TIMERTICK);
}

int WaitEvent() {
    StartEventSources();
    while (pending.empty()) {
        // Repaints queue their GadgetPaint here; only then is it time to sleep.
        Fl::flush();
        if (!pending.empty()) break;
        // Fl::wait() without a time returns at once while no window is shown.
        Fl::wait(1e20);
    }
    return TakeEvent();
}

int PollEvent() {
    StartEventSources();
    if (pending.empty()) Fl::check();
    return pending.empty() ? 0 : TakeEvent();
}

void* EventSource() {
    return currentSource;
}
