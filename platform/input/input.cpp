// The window system's side of polled input: SDL's events, turned into Windows virtual-key codes
// and fed into the state (input_state.cpp), and the pointer moved on the display.
#include "input.h"

#include "display_window.h"
#include "system.h"
#include "window_fit.h"

#include <SDL.h>

namespace {

// The buttons that SDL reports held: while any is, SDL keeps reporting the pointer outside
// the window too.
unsigned heldButtons = 0;

// Windows virtual-key code of an SDL scancode; 0 for keys we do not name.
int VirtualKey(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return 'A' + (code - SDL_SCANCODE_A);
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return '1' + (code - SDL_SCANCODE_1);
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return 112 + (code - SDL_SCANCODE_F1);
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return 97 + (code - SDL_SCANCODE_KP_1);
    switch (code) {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_KP_0:
        return 96;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return 13;
    case SDL_SCANCODE_ESCAPE:
        return 27;
    case SDL_SCANCODE_BACKSPACE:
        return 8;
    case SDL_SCANCODE_TAB:
        return 9;
    case SDL_SCANCODE_SPACE:
        return 32;
    case SDL_SCANCODE_PAGEUP:
        return 33;
    case SDL_SCANCODE_PAGEDOWN:
        return 34;
    case SDL_SCANCODE_END:
        return 35;
    case SDL_SCANCODE_HOME:
        return 36;
    case SDL_SCANCODE_LEFT:
        return 37;
    case SDL_SCANCODE_UP:
        return 38;
    case SDL_SCANCODE_RIGHT:
        return 39;
    case SDL_SCANCODE_DOWN:
        return 40;
    case SDL_SCANCODE_INSERT:
        return 45;
    case SDL_SCANCODE_DELETE:
        return 46;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return 16;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        return 17;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return 18;
    case SDL_SCANCODE_PAUSE:
        return 19;
    case SDL_SCANCODE_CAPSLOCK:
        return 20;
    case SDL_SCANCODE_KP_MULTIPLY:
        return 106;
    case SDL_SCANCODE_KP_PLUS:
        return 107;
    case SDL_SCANCODE_KP_MINUS:
        return 109;
    case SDL_SCANCODE_KP_PERIOD:
        return 110;
    case SDL_SCANCODE_KP_DIVIDE:
        return 111;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return 144;
    case SDL_SCANCODE_SCROLLLOCK:
        return 145;
    case SDL_SCANCODE_SEMICOLON:
        return 186;
    case SDL_SCANCODE_EQUALS:
        return 187;
    case SDL_SCANCODE_COMMA:
        return 188;
    case SDL_SCANCODE_MINUS:
        return 189;
    case SDL_SCANCODE_PERIOD:
        return 190;
    case SDL_SCANCODE_SLASH:
        return 191;
    case SDL_SCANCODE_GRAVE:
        return 192;
    case SDL_SCANCODE_LEFTBRACKET:
        return 219;
    case SDL_SCANCODE_BACKSLASH:
        return 220;
    case SDL_SCANCODE_RIGHTBRACKET:
        return 221;
    case SDL_SCANCODE_APOSTROPHE:
        return 222;
    default:
        return 0;
    }
}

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
    WindowToDisplayPixels(windowX, windowY, heldButtons != 0, &x, &y);
    InputMouseMove(x, y);
}

void HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.repeat) break; // auto-repeat is no new key-down
        if (int key = VirtualKey(e.key.keysym.scancode)) InputKey(key, e.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        PointerAt(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        PointerAt(e.button.x, e.button.y);
        if (int button = Button(e.button.button)) {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            InputMouseButton(button, down);
            heldButtons = down ? heldButtons | 1u << button : heldButtons & ~(1u << button);
            SDL_CaptureMouse(heldButtons ? SDL_TRUE : SDL_FALSE);
        }
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) InputCloseRequest();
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
        SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    }
    heldButtons = 0;
}

} // namespace

void StartInputEvents() {
    SetInputEventSource({HandlePendingEvents, DropPendingEvents});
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
