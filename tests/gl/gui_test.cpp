// The GUI layer on a real X server: timers, the event queue, radio groups, the combo box,
// freeing windows, the canvas's paint requests and texts shown as typed.

#include "draw2d.h"
#include "flip.h"
#include "graphics_target.h"
#include "gui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

// After gtest: Xlib, which some of these bring in, defines None and Bool.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>

namespace {

using Events = std::vector<std::pair<int, void*>>;

// Everything queued now, without letting timers add more.
Events Drain() {
    Events events;
    while (int id = PollEvent())
        events.push_back({id, EventSource()});
    return events;
}

// Waits for the next event from source, skipping others; 0 when none came within ~2 seconds.
int WaitEventFrom(void* source) {
    for (int i = 0; i < 200; ++i) {
        Fl::wait(0.01);
        while (int id = PollEvent())
            if (EventSource() == source) return id;
    }
    return 0;
}

TGadget* Window(int w = 300, int h = 200) {
    return TGUIDriver::CreateGadget(GADGET_WINDOW, "gui test", 50, 50, w, h, nullptr,
                                    WINDOW_TITLEBAR);
}

TEST(Gui, TimerPeriodIsThousandOverHertzRoundedDown) {
    struct {
        float hertz;
        int periodMs;
    } cases[] = {{60, 16}, {7, 142}, {1000, 1}, {0.5f, 2000}, {3000, 1}};
    for (const auto& c : cases) {
        TTimer* timer = TTimer::Create(c.hertz);
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->periodMs, c.periodMs) << c.hertz << " Hz";
        EXPECT_EQ(timer->event, EVENT_TIMERTICK);
        FreeTimer(timer);
    }
    EXPECT_EQ(TTimer::Create(0), nullptr);
    EXPECT_EQ(TTimer::Create(-60), nullptr);
}

TEST(Gui, TicksArriveAsEventsOfTheirTimer) {
    Drain();
    TTimer* timer = TTimer::Create(200);
    EXPECT_EQ(WaitEventFrom(timer), EVENT_TIMERTICK);
    EXPECT_EQ(WaitEventFrom(timer), EVENT_TIMERTICK);
    FreeTimer(timer);
    Drain();
    for (int i = 0; i < 5; ++i)
        Fl::wait(0.01);
    EXPECT_TRUE(Drain().empty()) << "a stopped timer went on ticking";
}

TEST(Gui, WaitEventSleepsUntilATickComes) {
    Drain();
    TTimer* timer = TTimer::Create(50);
    EXPECT_EQ(WaitEvent(), EVENT_TIMERTICK);
    EXPECT_EQ(EventSource(), timer);
    FreeTimer(timer);
}

TEST(Gui, OneTickWaitsPerTimerAndOtherEventsQueueInOrder) {
    Drain();
    int a = 0, b = 0, button = 0;
    PostEvent(EVENT_TIMERTICK, &a);
    PostEvent(EVENT_GADGETACTION, &button);
    PostEvent(EVENT_TIMERTICK, &a);
    PostEvent(EVENT_TIMERTICK, &b);
    PostEvent(EVENT_GADGETACTION, &button);
    PostEvent(EVENT_TIMERTICK, &a);
    Events expected = {{EVENT_TIMERTICK, &a},
                       {EVENT_GADGETACTION, &button},
                       {EVENT_TIMERTICK, &b},
                       {EVENT_GADGETACTION, &button}};
    EXPECT_EQ(Drain(), expected);
    // Once taken, the next tick of a queues again.
    PostEvent(EVENT_TIMERTICK, &a);
    EXPECT_EQ(Drain(), (Events{{EVENT_TIMERTICK, &a}}));
}

TEST(Gui, AtMost256EventsWait) {
    Drain();
    int button = 0;
    for (int i = 0; i < 300; ++i)
        PostEvent(EVENT_GADGETACTION, &button);
    EXPECT_EQ(Drain().size(), 256u);
}

TEST(Gui, RadioButtonsFormOneGroupPerParent) {
    TGadget* window = Window();
    TGadget* left =
        TGUIDriver::CreateGadget(GADGET_PANEL, "left", 0, 0, 150, 100, window, PANEL_GROUP);
    TGadget* right =
        TGUIDriver::CreateGadget(GADGET_PANEL, "right", 150, 0, 150, 100, window, PANEL_GROUP);
    auto radio = [](TGadget* panel, int y) {
        return TGUIDriver::CreateGadget(GADGET_BUTTON, "r", 0, y, 90, 24, panel, BUTTON_RADIO);
    };
    TGadget* a1 = radio(left, 0);
    TGadget* a2 = radio(left, 30);
    TGadget* b1 = radio(right, 0);
    TGadget* b2 = radio(right, 30);
    TGadget* push =
        TGUIDriver::CreateGadget(GADGET_BUTTON, "push", 0, 60, 90, 24, left, BUTTON_PUSH);

    a1->SetSelected(1);
    b2->SetSelected(1);
    EXPECT_EQ(a1->State(), 1);
    EXPECT_EQ(a2->State(), 0);
    a2->SetSelected(1);
    EXPECT_EQ(a1->State(), 0);
    EXPECT_EQ(a2->State(), 1);
    EXPECT_EQ(b1->State(), 0);
    EXPECT_EQ(b2->State(), 1); // the other panel's group is untouched
    EXPECT_EQ(push->State(), 0);
    window->CleanUp();
}

TEST(Gui, PanelChildrenSitInItsClientArea) {
    TGadget* window = Window(512, 300);
    TGadget* panel = TGUIDriver::CreateGadget(GADGET_PANEL, "Demo Graphics settings", 10, 100, 487,
                                              174, window, PANEL_GROUP);
    // Inside the frame and below the caption.
    EXPECT_LT(panel->ClientWidth(), 487);
    EXPECT_LT(panel->ClientHeight(), 174 - 11);
    window->CleanUp();
}

TEST(Gui, ComboItemsKeepTheirTextAndTheSelectionItsItem) {
    TGadget* window = Window();
    TGadget* combo = TGUIDriver::CreateGadget(GADGET_COMBOBOX, "", 10, 10, 172, 32, window, 0);
    EXPECT_EQ(combo->SelectedItem(), -1);
    combo->InsertItem(0, "b");
    combo->InsertItem(1, "c");
    EXPECT_EQ(combo->SelectedItem(), -1); // adding items selects none
    combo->SelectItem(1, 1);
    combo->InsertItem(0, "a");
    EXPECT_EQ(combo->SelectedItem(), 2);
    EXPECT_EQ(combo->ItemText(2), "c");
    combo->InsertItem(3, "d");
    EXPECT_EQ(combo->SelectedItem(), 2);
    combo->SelectItem(0, 0); // deselecting another item changes nothing
    EXPECT_EQ(combo->SelectedItem(), 2);
    combo->SelectItem(2, 0);
    EXPECT_EQ(combo->SelectedItem(), -1);
    combo->SelectItem(7, 1); // no such item
    EXPECT_EQ(combo->SelectedItem(), -1);

    // Characters FLTK menus give a meaning stay plain text: no submenus, dividers or symbols.
    for (const char* text : {"a/b", "_x", "&y", "@z", "1920x1080 (32bit, 60Hz)"})
        combo->InsertItem(combo->ItemCount(), text);
    EXPECT_EQ(combo->ItemCount(), 9);
    EXPECT_EQ(combo->ItemText(4), "a/b");
    EXPECT_EQ(combo->ItemText(7), "@z");
    combo->SelectItem(4, 1);
    EXPECT_EQ(combo->SelectedItem(), 4);
    EXPECT_EQ(combo->ItemText(9), "");
    window->CleanUp();
}

TEST(Gui, CleanUpDropsTheEventsOfWhatItFrees) {
    Drain();
    TGadget* window = Window();
    TGadget* panel =
        TGUIDriver::CreateGadget(GADGET_PANEL, "p", 0, 0, 200, 100, window, PANEL_GROUP);
    TGadget* inner =
        TGUIDriver::CreateGadget(GADGET_BUTTON, "in", 0, 0, 90, 24, panel, BUTTON_PUSH);
    TGadget* direct =
        TGUIDriver::CreateGadget(GADGET_BUTTON, "direct", 0, 120, 90, 24, window, BUTTON_PUSH);
    TGadget* other = Window();
    TGadget* kept =
        TGUIDriver::CreateGadget(GADGET_BUTTON, "kept", 0, 0, 90, 24, other, BUTTON_PUSH);
    Drain();
    PostEvent(EVENT_GADGETACTION, inner);
    PostEvent(EVENT_GADGETACTION, kept);
    PostEvent(EVENT_GADGETACTION, direct);
    PostEvent(EVENT_WINDOWCLOSE, window);

    window->CleanUp();

    EXPECT_EQ(Drain(), (Events{{EVENT_GADGETACTION, kept}}));
    other->CleanUp();
}

TEST(Gui, CanvasAsksForPaintOnRequestAndDrawsInItsOwnGraphics) {
    TGraphics* before = CurrentGraphics();
    TGadget* window = Window();
    TGadget* canvas = TGUIDriver::CreateGadget(GADGET_CANVAS, "", 0, 0, 64, 32, window, 0);
    // The first expose asks for a paint by itself.
    EXPECT_EQ(WaitEventFrom(canvas), EVENT_GADGETPAINT);
    Drain();
    canvas->Activate(ACTIVATE_REDRAW);
    EXPECT_EQ(WaitEventFrom(canvas), EVENT_GADGETPAINT);

    TGraphics* graphics = CanvasGraphics(canvas);
    ASSERT_NE(graphics, nullptr);
    SetGraphics(graphics);
    EXPECT_EQ(GraphicsWidth(), 64);
    EXPECT_EQ(GraphicsHeight(), 32);
    EXPECT_EQ(CanvasGraphics(window), nullptr);

    window->CleanUp();
    EXPECT_NE(CurrentGraphics(), graphics) << "the freed canvas stayed the current target";
    SetGraphics(before);
}

// Paints the canvas as the dialog does on a GadgetPaint: its own graphics, drawn and flipped.
void PaintCanvas(TGadget* canvas) {
    TGraphics* before = CurrentGraphics();
    SetGraphics(CanvasGraphics(canvas));
    Begin2D();
    Cls();
    End2D();
    Flip(1);
    SetGraphics(before);
}

int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The start-up's late work (SDL's video) waits for the first picture on the screen and then for
// the first moment the event wait would sleep; it runs once.
TEST(Gui, TheWorkAfterTheFirstPictureRunsOnceWhenTheWaitWouldSleep) {
    static int runs = 0;
    runs = 0;
    AfterFirstPicture([] { ++runs; });
    TGadget* window = Window();
    TGadget* canvas = TGUIDriver::CreateGadget(GADGET_CANVAS, "", 0, 0, 64, 32, window, 0);
    TTimer* timer = TTimer::Create(50);
    auto waitFor = [&](int id, void* source) {
        for (int i = 0; i < 100; ++i)
            if (WaitEvent() == id && EventSource() == source) return true;
        return false;
    };
    // The expose's paint comes through waits that slept without a picture.
    ASSERT_TRUE(waitFor(EVENT_GADGETPAINT, canvas));
    ASSERT_TRUE(waitFor(EVENT_TIMERTICK, timer));
    EXPECT_EQ(runs, 0) << "ran before any picture was shown";
    PaintCanvas(canvas);
    EXPECT_EQ(runs, 0) << "ran inside the flip, before the wait";
    ASSERT_TRUE(waitFor(EVENT_TIMERTICK, timer));
    EXPECT_EQ(runs, 1);
    PaintCanvas(canvas);
    ASSERT_TRUE(waitFor(EVENT_TIMERTICK, timer));
    EXPECT_EQ(runs, 1) << "ran again";
    FreeTimer(timer);
    window->CleanUp();
}

// A window freed before it showed a picture leaves the work waiting no longer than the last
// window lasts: then it runs.
TEST(Gui, TheWorkAfterTheFirstPictureRunsWhenTheLastWindowGoesWithoutOne) {
    static int runs = 0;
    runs = 0;
    AfterFirstPicture([] { ++runs; });
    TGadget* window = Window();
    TGadget* other = Window();
    other->CleanUp();
    EXPECT_EQ(runs, 0) << "ran while a window was still up";
    window->CleanUp();
    EXPECT_EQ(runs, 1);
}

// A canvas's OpenGL renderer (its context, and the X connection with llvmpipe's threads behind
// it) ends when its window is freed; the toolkit's own connection stays for the next window.
TEST(Gui, FreeingACanvasEndsItsRenderersThreads) {
    ASSERT_TRUE(StartGUI()) << GUIError();
    const int before = ThreadCount();
    TGadget* window = Window();
    TGadget* canvas = TGUIDriver::CreateGadget(GADGET_CANVAS, "", 0, 0, 64, 32, window, 0);
    ASSERT_EQ(WaitEventFrom(canvas), EVENT_GADGETPAINT);
    PaintCanvas(canvas);
    EXPECT_GT(ThreadCount(), before) << "no renderer's threads to end: the test shows nothing";
    window->CleanUp();
    for (int i = 0; i < 100 && ThreadCount() > before; ++i)
        Fl::wait(0.01);
    EXPECT_EQ(ThreadCount(), before);

    // Another window draws again, with a renderer of its own.
    window = Window();
    canvas = TGUIDriver::CreateGadget(GADGET_CANVAS, "", 0, 0, 64, 32, window, 0);
    ASSERT_EQ(WaitEventFrom(canvas), EVENT_GADGETPAINT);
    PaintCanvas(canvas);
    EXPECT_GT(ThreadCount(), before);
    window->CleanUp();
}

// The test server has one monitor and openbox without panels: the work area is the screen.
TEST(Gui, DesktopIsThePrimaryMonitorsWorkArea) {
    TGadget* desktop = TGUIDriver::CreateGadget(GADGET_DESKTOP, "", 0, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(desktop, Desktop());
    ASSERT_TRUE(StartGUI()) << GUIError();
    EXPECT_EQ(desktop->ClientX(), 0);
    EXPECT_EQ(desktop->ClientY(), 0);
    EXPECT_EQ(desktop->ClientWidth(), DisplayWidth(fl_display, fl_screen));
    EXPECT_EQ(desktop->ClientHeight(), DisplayHeight(fl_display, fl_screen));
}

// A panel along the bottom edge, as a dock reserves it (_NET_WM_STRUT_PARTIAL), is not work
// area, whether the window manager counts it in _NET_WORKAREA or not.
TEST(Gui, APanelsStrutIsCutFromTheWorkArea) {
    ASSERT_TRUE(StartGUI()) << GUIError();
    Display* d = fl_display;
    const int screenW = DisplayWidth(d, fl_screen), screenH = DisplayHeight(d, fl_screen);
    const int panel = 40;
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True; // placed where it is put, as some panels are
    ::Window dock =
        XCreateWindow(d, RootWindow(d, fl_screen), 0, screenH - panel, unsigned(screenW), panel, 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    long strut[12] = {0, 0, 0, panel, 0, 0, 0, 0, 0, 0, 0, screenW - 1};
    XChangeProperty(d, dock, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
    XMapWindow(d, dock);
    XSync(d, False);
    TGadget* desktop = Desktop();
    EXPECT_EQ(desktop->ClientY(), 0);
    EXPECT_EQ(desktop->ClientHeight(), screenH - panel);
    EXPECT_EQ(desktop->ClientWidth(), screenW);
    XDestroyWindow(d, dock);
    XSync(d, False);
    EXPECT_EQ(Desktop()->ClientHeight(), screenH);
}

// The widest run of dark pixels in rows y0..y1 of the window's columns x0..x1, as shown.
int InkWidth(Fl_Window* window, int x0, int x1, int y0, int y1) {
    XSync(fl_display, False);
    XImage* image = XGetImage(fl_display, fl_xid(window), 0, 0, unsigned(window->w()),
                              unsigned(window->h()), AllPlanes, ZPixmap);
    if (!image) return -1;
    int first = x1, last = x0 - 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if ((XGetPixel(image, x, y) & 0xFF) < 96) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    XDestroyImage(image);
    return last - first + 1;
}

// '@' starts a symbol in FLTK labels and '&' marks a shortcut on buttons; ours show as typed.
TEST(Gui, LabelAndButtonTextsShowEveryCharacter) {
    const char* kAts = "@@@@@@@@";
    const char* kAmpersands = "&&&&&&&&";
    TGadget* window = Window(420, 140); // the frame takes its share
    TGUIDriver::CreateGadget(GADGET_LABEL, kAts, 10, 10, 380, 30, window, 0);
    TGUIDriver::CreateGadget(GADGET_BUTTON, kAmpersands, 10, 50, 380, 40, window, BUTTON_PUSH);
    for (int i = 0; i < 20; ++i)
        Fl::wait(0.01);
    Fl_Window* shown = Fl::first_window()->top_window();
    ASSERT_EQ(shown->w(), window->ClientWidth());
    ASSERT_GE(shown->h(), 90);

    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    int ats = int(fl_width(kAts)), ampersands = int(fl_width(kAmpersands));
    EXPECT_NEAR(InkWidth(shown, 10, 389, 10, 39), ats, 3);
    EXPECT_NEAR(InkWidth(shown, 16, 383, 58, 81), ampersands, 3);
    window->CleanUp();
}

} // namespace
