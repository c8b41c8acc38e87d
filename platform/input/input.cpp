// The window system's side of polled input: its keys as virtual-key codes, read from the
// system's messages that SDL hands over (ReadNativeKey, window_system.h), SDL's mouse and window
// events, all fed into the state (input_state.cpp); and the pointer moved on the display.
#include "input.h"

#include "display_window.h"
#include "platform_reset.h"
#include "system.h"
#include "window_fit.h"
#include "window_system.h"

#include <SDL.h>

namespace {

struct PointerState {
    // The buttons that SDL reports held: while any is, SDL keeps reporting the pointer outside
    // the window too.
    unsigned heldButtons = 0;
};
PointerState pointer;

const bool resetAdded = AddResetStep([] { pointer = {}; });

int Button(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 3;
    default:
        return 0;
    }
}

// In display pixels; beyond the display only while a held button keeps the pointer reporting.
void PointerAt(int windowX, int windowY) {
    int x, y;
    WindowToDisplayPixels(windowX, windowY, pointer.heldButtons != 0, &x, &y);
    InputMouseMove(x, y);
}

void HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_SYSWMEVENT: {
        NativeKey key;
        if (ReadNativeKey(*e.syswm.msg, &key)) InputKey(key.code, key.down);
        break;
    }
    case SDL_MOUSEMOTION:
        PointerAt(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        PointerAt(e.button.x, e.button.y);
        if (int button = Button(e.button.button)) {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            InputMouseButton(button, down);
            pointer.heldButtons =
                down ? pointer.heldButtons | 1u << button : pointer.heldButtons & ~(1u << button);
            SDL_CaptureMouse(pointer.heldButtons ? SDL_TRUE : SDL_FALSE);
        }
        break;
    case SDL_WINDOWEVENT:
        // A display closed before this one leaves its window's last events behind.
        if (e.window.windowID != SDL_GetWindowID(DisplayWindow())) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) InputCloseRequest();
        // The window that has the keyboard now gets the releases.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) InputKeysUp();
        break;
    case SDL_QUIT:
        InputCloseRequest();
        break;
    default:
        break;
    }
}

void HandlePendingEvents() {
    // A termination signal stands as a close request until the program ends.
    if (TerminateSignalled()) InputCloseRequest();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        HandleEvent(e);
}

void DropPendingEvents() {
    // Key and mouse events still queued belong to the past as well; window events stay.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_SYSWMEVENT);
        SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    }
    pointer.heldButtons = 0;
}

// SDL's video is up: it reports the system's messages, keys among them, only once asked after
// its start.
void InstallEventSource() {
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SetInputEventSource({HandlePendingEvents, DropPendingEvents});
}

} // namespace

void StartInput() {
    SetDisplayEventHooks({InstallEventSource, PollSystemEvents});
}

void EndInput() {
    SetDisplayEventHooks({});
    SetInputEventSource({});
}

void MoveMouse(int x, int y) {
    if (SDL_Window* window = DisplayWindow()) {
        int windowX, windowY;
        DisplayToWindowPixels(x, y, &windowX, &windowY);
        SDL_WarpMouseInWindow(window, windowX, windowY);
    }
    // The first frame must see the new position before the pointer's motion event arrives.
    InputMouseMove(x, y);
}
