#pragma once

// Polled keyboard and mouse by Windows virtual-key codes, and the close request. The queries
// read the state as the last handling of the system's events left it: once a frame, after the
// display's swap, so that a frame reads one state and what came during it is the next frame's.
// The Input* feeds are what the event pump calls; tests call them directly to steer the state
// without a window.
enum : int {
    KEY_ESCAPE = 27,
    KEY_LEFT = 37,
    KEY_UP = 38,
    KEY_RIGHT = 39,
    KEY_DOWN = 40,
    KEY_F1 = 112,
    KEY_F2 = 113,
    KEY_F3 = 114,
};

int KeyHit(int key);  // key-down transitions since the last query of that key, then reset
int KeyDown(int key); // 0 or 1
int MouseX();
int MouseY();
int MouseDown(int button); // 1 left, 2 right
int CloseRequest();        // 1 once the display was asked to close since the last query
void MoveMouse(int x, int y);

void FlushInput();       // all keys and buttons up, all counts zero
void PollSystemEvents(); // the pending events handled now, as the display's swap does

// Where the events come from. The state itself needs no display; each display, as it opens,
// installs SDL's event queue and the termination signal as the source (StartInput), and until
// then only the Input* feeds move it.
struct InputEventSource {
    void (*handlePending)() = nullptr; // PollSystemEvents runs it
    void (*dropPending)() = nullptr;   // FlushInput runs it: queued keys and mouse are the past
};
void SetInputEventSource(InputEventSource source);
// Sets the display's event hooks (display_window.h): the source installed as each display opens,
// its events handled after each frame's swap. EndInput takes them away.
void StartInput();
void EndInput();

void InputKey(int key, bool down);
void InputKeysUp(); // every key up, the hits kept: the keyboard went to another window
void InputMouseMove(int x, int y);
void InputMouseButton(int button, bool down);
void InputCloseRequest();
