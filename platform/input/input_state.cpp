// The polled input state and its queries; the events that feed it come from the source that
// the display installs (input.cpp), so the state builds and runs without a display. The queries
// only read it: the display's swap handles the events, once a frame.
#include "input.h"

#include "platform_reset.h"

namespace {

// Feeds write one shared state and queries read it; each query first lets the installed source
// handle waiting events, which may call the feeds. Key hits and the close request stay latched
// until a query, flush or reset clears them. Keys and buttons out of range are ignored by the
// feeds and read as 0.
constexpr int kKeys = 256;
constexpr int kButtons = 4; // 1 left, 2 right, 3 middle

struct InputState {
    bool keyDown[kKeys];
    int keyHits[kKeys];
    bool buttonDown[kButtons];
    int mouseX = 0, mouseY = 0;
    bool closeRequested = false;
    InputEventSource source;
};
InputState input;

// The source drops its events first because the assignment clears its pointers too; queries then
// poll nothing until SetInputEventSource runs again.
void ResetInputState() {
    if (input.source.dropPending) input.source.dropPending();
    input = {};
}
const bool resetAdded = AddResetStep(ResetInputState);

} // namespace

void SetInputEventSource(InputEventSource source) {
    input.source = source;
}

void PollSystemEvents() {
    if (input.source.handlePending) input.source.handlePending();
}

int KeyHit(int key) {
    if (key < 0 || key >= kKeys) return 0;
    const int hits = input.keyHits[key];
    input.keyHits[key] = 0;
    return hits;
}

int KeyDown(int key) {
    return key >= 0 && key < kKeys && input.keyDown[key] ? 1 : 0;
}

int MouseX() {
    return input.mouseX;
}

int MouseY() {
    return input.mouseY;
}

int MouseDown(int button) {
    return button > 0 && button < kButtons && input.buttonDown[button] ? 1 : 0;
}

int CloseRequest() {
    const bool requested = input.closeRequested;
    input.closeRequested = false;
    return requested ? 1 : 0;
}

void FlushInput() {
    if (input.source.dropPending) input.source.dropPending();
    for (int i = 0; i < kKeys; ++i)
        input.keyDown[i] = false, input.keyHits[i] = 0;
    for (bool& down : input.buttonDown)
        down = false;
    // Pointer position and source survive a flush. A close event still queued in SDL, or a
    // termination signal, sets the request again at the next query.
    input.closeRequested = false;
}

void InputKey(int key, bool down) {
    if (key < 0 || key >= kKeys) return;
    // Only a change from up to down counts, so key repeat adds nothing: down, down, up, down gives
    // 2 hits.
    if (down && !input.keyDown[key]) ++input.keyHits[key];
    input.keyDown[key] = down;
}

void InputKeysUp() {
    for (bool& down : input.keyDown)
        down = false;
}

void InputMouseMove(int x, int y) {
    input.mouseX = x, input.mouseY = y;
}

void InputMouseButton(int button, bool down) {
    if (button > 0 && button < kButtons) input.buttonDown[button] = down;
}

void InputCloseRequest() {
    input.closeRequested = true;
}
