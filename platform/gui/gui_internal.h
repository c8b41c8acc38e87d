#pragma once

// What the GUI layer's files share behind gui.h: a gadget's inner state and the event queue's
// entry points. Not for use outside platform/gui_*.

#include "desktop_rect.h"
#include "graphics_target.h"

#include <functional>
#include <string>
#include <vector>

struct NativeWidget;
struct TGadget;

struct TGadgetImpl {
    NativeWidget* widget = nullptr; // none for the desktop
    TGadget* parent = nullptr;
    std::vector<TGadget*> children;
    // In its window's client area; 0, 0 for a window and a canvas, whose children count from
    // themselves.
    int x = 0, y = 0;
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
// The window system's toolkit with its style, its widgets' actions and the ending requests
// queued as events (StartToolkit).
void StartEventSources();
