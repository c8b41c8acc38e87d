#pragma once

#include <string>

// The GUI toolkit layer: gadgets (the desktop, a window and the controls in it), the event queue
// and timers, over the window system's widgets and loop (window_system.h). The
// window system places and identifies its windows on the desktop (work area, frames, class,
// icon); this reports failure to the caller, prints nothing and never ends the process.
// Canvases draw with OpenGL in contexts of the window system's. No layout beyond fixed
// positions, no resizing, no threads.
//   gui_gadgets.cpp  the gadget tree and what each gadget answers
//   gui_events.cpp   the event queue, WaitEvent and timers

enum : int {
    GADGET_DESKTOP = 0,
    GADGET_WINDOW = 1,
    GADGET_BUTTON = 2,
    GADGET_PANEL = 3,
    GADGET_COMBOBOX = 6,
    GADGET_LABEL = 12,
    GADGET_CANVAS = 17,
};

enum : int {
    WINDOW_TITLEBAR = 1, // title bar with close box, fixed outer size
    PANEL_GROUP = 3,     // captioned group box
    BUTTON_RADIO = 3,
    BUTTON_PUSH = 8,
};

enum : int {
    EVENT_APPTERMINATE = 259,
    EVENT_TIMERTICK = 2049,
    EVENT_GADGETACTION = 8193,
    EVENT_GADGETPAINT = 8194,
    EVENT_GADGETSELECT = 8195,
    EVENT_WINDOWCLOSE = 16387,
};

enum : int { ACTIVATE_FOCUS = 0, ACTIVATE_REDRAW = 13 };

// A captioned panel's children sit inside its frame and below its caption.
inline constexpr int kPanelFrameWidth = 2, kPanelCaptionHeight = 16;

struct NativeTimer;
struct TGraphics;
struct TGadgetImpl;

struct TGadget {
    int gadgetClass = 0;
    TGadgetImpl* impl = nullptr;

    // The desktop: the primary monitor's work area, in screen pixels, as it was when Desktop()
    // or CreateGadget handed the desktop out. Other gadgets: their
    // client area, at (ClientX, ClientY) from their own top-left corner.
    int ClientX();
    int ClientY();
    int ClientWidth();
    int ClientHeight();
    void SetLayout(int left, int right, int top, int bottom); // windows keep their size
    void Activate(int command);
    void SetSelected(int selected);
    int State(); // buttons: 1 selected, 0 not; never -1, as no style makes a tri-state one
    int ItemCount();
    std::string ItemText(int index); // as inserted; "" for no such item
    void InsertItem(int index, const std::string& text, const std::string& tip = "", int icon = -1,
                    void* extra = nullptr, int flags = 0);
    void SelectItem(int index, int op = 1); // op 1 selects
    int SelectedItem();                     // -1 when none
    void CleanUp();                         // frees the gadget and its children
};

struct TTimer {
    // event 0 gives TimerTick events; a pending one from the same timer is not repeated.
    static TTimer* Create(float hertz, int event = 0); // nullptr unless hertz > 0
    int periodMs = 0;
    int event = EVENT_TIMERTICK;
    NativeTimer* native = nullptr; // the window system's
};

// Stops the timer, drops its pending ticks and frees it.
void FreeTimer(TTimer* timer);

struct TGUIDriver {
    // class: GADGET_*; for gadgets inside a panel, x and y are relative to its client area.
    static TGadget* CreateGadget(int gadgetClass, const std::string& text, int x, int y, int w,
                                 int h, TGadget* group, int style);
};

// The toolkit's start and its connection, both run by the platform's start-up (startup.h).
// StartToolkit sets the toolkit's style and has the ending signals queue AppTerminate; it opens
// no connection. StartGUI opens the window system's connection to the desktop: false, with the
// reason in GUIError(), when there is none. Until it has opened, windows cannot be made
// (CreateGadget gives nullptr) and the desktop reports an empty work area.
void StartToolkit();
bool StartGUI();
const char* GUIError();

TGadget* Desktop();
TGraphics* CanvasGraphics(TGadget* canvas);

// Waits until an event is queued and returns its id; EventSource() then names its gadget or
// timer (nullptr for neither). At most 256 events wait, further ones are dropped, and a
// TimerTick that finds one from the same source waiting is folded into it.
int WaitEvent();
void* EventSource();
// For tests: like WaitEvent without sleeping (pending system events handled, 0 when none is
// queued), and an event queued as the toolkit queues its own.
int PollEvent();
void PostEvent(int id, void* source);

// Runs task once, the first time the event wait is about to sleep after a canvas has shown a
// picture on the screen (swapped while its window is viewable), or when the last window is
// freed before that: for work that would otherwise keep the user from seeing the window.
void AfterFirstPicture(void (*task)());
