#pragma once

// What the GUI layer's files share behind gui.h: a gadget's inner state, the event queue's
// entry points and the FLTK widgets the gadgets are made of. Not for use outside platform/gui_*.

#include "desktop_x11.h"
#include "graphics_target.h"

#include <functional>
#include <string>
#include <vector>

class Fl_Widget;
class Fl_Window;
struct TGadget;

struct TGadgetImpl {
    Fl_Widget* widget = nullptr; // none for the desktop
    TGadget* parent = nullptr;
    std::vector<TGadget*> children;
    // Insets of the client area, to which children's coordinates are relative.
    int clientLeft = 0, clientTop = 0, clientRight = 0, clientBottom = 0;
    std::vector<std::string> items; // combo box
    TGraphics graphics;             // canvas
    DesktopRect workArea;           // the desktop, as Desktop() last read it
};

// ---- gui_events.cpp: the queue ----

// A timer's tick (tick true) that finds one of its ticks still waiting is folded into it.
void QueueEvent(int id, void* source, bool tick = false);
// Drops the waiting events whose source is gone, and forgets the current one if it is.
void DropEvents(const std::function<bool(void*)>& sourceGone);
// True while a task waits for the first picture (AfterFirstPicture); a canvas that has shown
// one says so.
bool AwaitingFirstPicture();
void FirstPictureShown();
// Runs the task that waits for the first picture, if one still does, now that the last window
// has gone without showing one.
void RunAwaitedTask();
// The ending signals queue AppTerminate (StartToolkit).
void StartEventSources();

// ---- gui_widgets.cpp: FLTK widgets for the gadget classes ----

// Sets the toolkit's text size; before the first widget is made (StartToolkit).
void SetToolkitStyle();
// FLTK reads '@' as a symbol and, on buttons and menus (shortcuts), '&' as a shortcut mark;
// this text shows as it is.
std::string LiteralText(const std::string& text, bool shortcuts);

// The widget of a child gadget (button, panel, combo box, label, canvas); nullptr for a class
// that has none. Its actions queue events with the gadget as their source.
Fl_Widget* MakeWidget(int gadgetClass, const std::string& text, int x, int y, int w, int h,
                      int style, TGadget* gadget);
// A top-level window, not shown yet; its close box queues WindowClose.
Fl_Window* MakeWindow(const std::string& text, int x, int y, int w, int h, TGadget* gadget);
// Lets a canvas gadget's graphics draw into its widget.
void ConnectCanvasGraphics(TGraphics& graphics, Fl_Widget* canvas, int w, int h);
