#pragma once

// Polled keyboard and mouse by Windows virtual-key codes, and the close request. Every query
// first handles pending system events. The Input* feeds are what the event pump calls; tests
// call them directly to steer the state without a window.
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

void FlushInput(); // all keys and buttons up, all counts zero
void PollSystemEvents();

// Where the queries' events come from. The state itself needs no display; the 3D engine installs
// SDL's event queue (StartInputEvents) as it opens the display, and until then only the Input*
// feeds move it.
struct InputEventSource {
    void (*handlePending)() = nullptr; // every query runs it first
    void (*dropPending)() = nullptr;   // FlushInput runs it: queued keys and mouse are the past
};
void SetInputEventSource(InputEventSource source);
// SDL's event queue and the termination signal as the source, once SDL's video runs.
void StartInputEvents();

void InputKey(int key, bool down);
void InputKeysUp(); // every key up, the hits kept: the keyboard went to another window
void InputMouseMove(int x, int y);
void InputMouseButton(int button, bool down);
void InputCloseRequest();
