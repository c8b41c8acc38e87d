// The dialog's toolkit over native Win32 controls: windows, group boxes, labels, drop-down lists,
// radio and push buttons, and canvases whose GL picture is copied in with GDI; the message loop,
// with the keys a dialog answers, and the timers. Every control is a child of its top-level
// window, so that its notifications reach one window procedure; a group box only groups.

#include "window_system.h"

#include "os.h"
#include "win32_canvas.h"
#include "win32_text.h"
#include "win32_window.h"

#include <mmsystem.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <vector>

struct NativeWidget {
    HWND handle = nullptr;
    bool topLevel = false;
    NativeControl kind = NativeControl::kLabel; // a control's
    void* source = nullptr;
    NativeWidget* parent = nullptr;
    NativeWidget* window = nullptr; // the top-level window, itself for one
    std::vector<NativeWidget*> children;
    NativeWidget* lastMade = nullptr; // a window's latest control, for the radio groups
    CanvasGL* gl = nullptr;
};

struct NativeTimer {
    UINT_PTR id = 0;
    void (*tick)(void* data) = nullptr;
    void* data = nullptr;
};

namespace {

constexpr wchar_t kWindowClass[] = L"GravityDemoDialog";
constexpr wchar_t kCanvasClass[] = L"GravityDemoCanvas";
// How far a drop-down list reaches below its closed box.
constexpr int kDropDownListHeight = 200;
// Controls' ids start above the ids a dialog's keys send (IDOK, IDCANCEL, ...).
constexpr int kFirstControlId = 1000;
constexpr UINT kTimerResolutionMs = 1;

// The toolkit's widgets and timers, for the process.
struct Toolkit {
    ToolkitHooks hooks;
    bool started = false;
    std::vector<NativeWidget*> windows;
    std::map<UINT_PTR, NativeTimer*> timers;
    int nextId = kFirstControlId;
    bool terminateReported = false;
};
Toolkit toolkit;

void Report(NativeEvent event, void* source) {
    if (toolkit.hooks.event) toolkit.hooks.event(event, source);
}

NativeWidget* WidgetOf(HWND handle) {
    return handle ? reinterpret_cast<NativeWidget*>(GetWindowLongPtrW(handle, GWLP_USERDATA))
                  : nullptr;
}

LRESULT CALLBACK WindowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        // A dialog's Enter and Escape name IDOK and IDCANCEL, which no control has.
        NativeWidget* control = WidgetOf(reinterpret_cast<HWND>(lParam));
        const UINT code = HIWORD(wParam);
        if (control && ((control->kind == NativeControl::kComboBox && code == CBN_SELCHANGE) ||
                        (control->kind != NativeControl::kComboBox && code == BN_CLICKED)))
            Report(NativeEvent::kAction, control->source);
        return 0;
    }
    case WM_CLOSE:
        if (NativeWidget* window = WidgetOf(handle)) Report(NativeEvent::kClose, window->source);
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // Labels and buttons on the window's own face.
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
        return DefWindowProcW(handle, message, wParam, lParam);
    }
}

// A canvas paints only through the paint hook: the program draws and shows the picture.
LRESULT CALLBACK CanvasProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(handle, &paint);
        EndPaint(handle, &paint);
        NativeWidget* canvas = WidgetOf(handle);
        if (canvas && canvas->gl) Report(NativeEvent::kPaint, canvas->source);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the picture covers it
    case WM_LBUTTONDOWN:
        SetFocus(handle);
        return 0;
    default:
        return DefWindowProcW(handle, message, wParam, lParam);
    }
}

void RegisterClasses() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window{};
    window.cbSize = sizeof window;
    window.lpfnWndProc = WindowProcedure;
    window.hInstance = instance;
    window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window.lpszClassName = kWindowClass;
    window.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kProgramIconResource),
                                                 IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    RegisterClassExW(&window);
    WNDCLASSEXW canvas{};
    canvas.cbSize = sizeof canvas;
    canvas.lpfnWndProc = CanvasProcedure;
    canvas.hInstance = instance;
    canvas.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    canvas.lpszClassName = kCanvasClass;
    RegisterClassExW(&canvas);
}

// Buttons and group boxes read '&' as the mark of a shortcut; doubled, it shows as it is.
std::wstring LiteralButtonText(const std::string& text) {
    std::wstring out;
    for (wchar_t c : Utf16(text)) {
        if (c == L'&') out += c;
        out += c;
    }
    return out;
}

// A radio button starts a group of its own unless the last control made in its window was a
// radio button of the same parent: a group's buttons follow each other.
bool StartsGroup(const NativeWidget* window, const NativeWidget* parent, NativeControl kind) {
    const NativeWidget* previous = window->lastMade;
    return kind != NativeControl::kRadioButton || !previous ||
           previous->kind != NativeControl::kRadioButton || previous->parent != parent;
}

void CloseDropDownLists(NativeWidget* widget) {
    if (widget->kind == NativeControl::kComboBox && !widget->topLevel)
        SendMessageW(widget->handle, CB_SHOWDROPDOWN, FALSE, 0);
    for (NativeWidget* child : widget->children)
        CloseDropDownLists(child);
}

// The ending request is told once; an open drop-down list closes, as it would on Escape.
void ReportEndingRequest() {
    if (toolkit.terminateReported || !EndingRequested()) return;
    toolkit.terminateReported = true;
    for (NativeWidget* window : toolkit.windows)
        CloseDropDownLists(window);
    Report(NativeEvent::kTerminate, nullptr);
}

bool IsPushButton(HWND handle) {
    const NativeWidget* widget = WidgetOf(handle);
    return widget && !widget->topLevel && widget->kind == NativeControl::kPushButton &&
           widget->window && GetParent(handle) == widget->window->handle;
}

// Enter on a focused push button presses it; Tab, the arrows and Space go as in a dialog.
void HandleMessage(MSG& message) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN &&
        IsPushButton(message.hwnd)) {
        SendMessageW(message.hwnd, BM_CLICK, 0, 0);
        return;
    }
    if (message.message == WM_CHAR && message.wParam == L'\r' && IsPushButton(message.hwnd)) return;
    for (NativeWidget* window : toolkit.windows)
        if (IsDialogMessageW(window->handle, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    const auto found = toolkit.timers.find(id);
    if (found != toolkit.timers.end()) found->second->tick(found->second->data);
}

void FreeWidgetTree(NativeWidget* widget) {
    for (NativeWidget* child : widget->children)
        FreeWidgetTree(child);
    SetWindowLongPtrW(widget->handle, GWLP_USERDATA, 0);
    if (widget->gl) CloseCanvasGL(widget->gl);
    DestroyWindow(widget->handle);
    delete widget;
}

} // namespace

void StartNativeToolkit(ToolkitHooks hooks) {
    toolkit.hooks = hooks;
    if (toolkit.started) return;
    toolkit.started = true;
    RegisterClasses();
}

NativeWidget* MakeNativeWindow(const std::string& title, int x, int y, int w, int h, void* source) {
    const HWND handle = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, Utf16(title).c_str(),
                                        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, x, y, w, h,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!handle) return nullptr;
    auto* window = new NativeWidget;
    window->handle = handle;
    window->topLevel = true;
    window->source = source;
    window->window = window;
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    SetProgramIcon(handle);
    toolkit.windows.push_back(window);
    ShowWindow(handle, SW_SHOWNORMAL);
    SetForegroundWindow(handle);
    UpdateWindow(handle);
    return window;
}

NativeWidget* MakeNativeControl(NativeWidget* parent, NativeControl kind, const std::string& text,
                                int x, int y, int w, int h, void* source) {
    if (!parent || !parent->window) return nullptr;
    NativeWidget* window = parent->window;
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (StartsGroup(window, parent, kind)) style |= WS_GROUP;
    const wchar_t* className = L"BUTTON";
    std::wstring caption = LiteralButtonText(text);
    switch (kind) {
    case NativeControl::kPushButton:
        style |= BS_PUSHBUTTON | WS_TABSTOP;
        break;
    case NativeControl::kRadioButton:
        // Only the group's first button is a tab stop; the arrows move within the group.
        style |= BS_AUTORADIOBUTTON | ((style & WS_GROUP) ? WS_TABSTOP : 0);
        break;
    case NativeControl::kGroupBox:
        style |= BS_GROUPBOX;
        break;
    case NativeControl::kComboBox:
        className = L"COMBOBOX";
        style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
        caption.clear();
        h += kDropDownListHeight;
        break;
    case NativeControl::kLabel:
        className = L"STATIC";
        style |= SS_LEFT | SS_NOPREFIX;
        caption = Utf16(text);
        break;
    case NativeControl::kCanvas:
        className = kCanvasClass;
        style |= WS_CLIPSIBLINGS;
        caption.clear();
        break;
    }
    // A canvas without GL shows nothing and paints nothing; the dialog works on.
    CanvasGL* gl = kind == NativeControl::kCanvas ? OpenCanvasGL(w, h) : nullptr;
    const HWND handle =
        CreateWindowExW(0, className, caption.c_str(), style, x, y, w, h, window->handle,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(toolkit.nextId++)),
                        GetModuleHandleW(nullptr), nullptr);
    if (!handle) {
        CloseCanvasGL(gl);
        return nullptr;
    }
    auto* widget = new NativeWidget;
    widget->handle = handle;
    widget->kind = kind;
    widget->source = source;
    widget->parent = parent;
    widget->window = window;
    widget->gl = gl;
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(widget));
    SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    parent->children.push_back(widget);
    window->lastMade = widget;
    return widget;
}

void FreeNativeWidget(NativeWidget* widget) {
    if (!widget) return;
    if (widget->parent) std::erase(widget->parent->children, widget);
    if (widget->window && widget->window != widget) widget->window->lastMade = nullptr;
    std::erase(toolkit.windows, widget);
    FreeWidgetTree(widget);
}

int NativeWidth(NativeWidget* widget) {
    RECT client{};
    GetClientRect(widget->handle, &client);
    return int(client.right - client.left);
}

int NativeHeight(NativeWidget* widget) {
    RECT client{};
    GetClientRect(widget->handle, &client);
    return int(client.bottom - client.top);
}

void FocusNative(NativeWidget* widget) {
    if (widget->topLevel) SetForegroundWindow(widget->handle);
    SetFocus(widget->handle);
}

void RedrawNative(NativeWidget* widget) {
    InvalidateRect(widget->handle, nullptr, FALSE);
}

void SetNativeChecked(NativeWidget* button, bool checked) {
    SendMessageW(button->handle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    // A radio button set by the program clears the others of its parent, as a click does.
    if (!checked || button->kind != NativeControl::kRadioButton || !button->parent) return;
    for (NativeWidget* other : button->parent->children)
        if (other != button && other->kind == NativeControl::kRadioButton)
            SendMessageW(other->handle, BM_SETCHECK, BST_UNCHECKED, 0);
}

bool NativeChecked(NativeWidget* button) {
    return SendMessageW(button->handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void InsertNativeItem(NativeWidget* combo, int index, const std::string& text) {
    SendMessageW(combo->handle, CB_INSERTSTRING, WPARAM(index),
                 reinterpret_cast<LPARAM>(Utf16(text).c_str()));
}

void SelectNativeItem(NativeWidget* combo, int index) {
    SendMessageW(combo->handle, CB_SETCURSEL, WPARAM(index), 0);
}

int NativeSelectedItem(NativeWidget* combo) {
    const LRESULT selected = SendMessageW(combo->handle, CB_GETCURSEL, 0, 0);
    return selected == CB_ERR ? -1 : int(selected);
}

void MakeNativeCanvasCurrent(NativeWidget* canvas) {
    if (canvas->gl) MakeCanvasGLCurrent(canvas->gl);
}

// GDI's copy is on the screen once GdiFlush returns; the window must be shown to take it.
bool ShowNativeCanvas(NativeWidget* canvas, bool) {
    if (!canvas->gl || !IsWindowVisible(canvas->handle)) return false;
    return CopyCanvasGL(canvas->gl, canvas->handle);
}

void FlushNative() {
    for (NativeWidget* window : toolkit.windows)
        RedrawWindow(window->handle, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void PollNative() {
    ReportEndingRequest();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        HandleMessage(message);
    ReportEndingRequest();
}

void WaitNative() {
    HANDLE waitables[1];
    DWORD count = 0;
    const auto ending = reinterpret_cast<HANDLE>(static_cast<intptr_t>(EndingRequestWaitable()));
    if (ending && !toolkit.terminateReported) waitables[count++] = ending;
    MsgWaitForMultipleObjectsEx(count, waitables, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    PollNative();
}

bool NativeInputPending() {
    return HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT | QS_POSTMESSAGE | QS_SENDMESSAGE)) != 0;
}

bool NativeWindowsShown() {
    return std::any_of(toolkit.windows.begin(), toolkit.windows.end(),
                       [](NativeWidget* window) { return IsWindowVisible(window->handle); });
}

NativeTimer* StartNativeTimer(int periodMs, void (*tick)(void* data), void* data) {
    auto* timer = new NativeTimer{0, tick, data};
    timer->id = SetTimer(nullptr, 0, UINT(std::max(periodMs, int(USER_TIMER_MINIMUM))), OnTimer);
    if (!timer->id) {
        delete timer;
        return nullptr;
    }
    // Windows' timers tick on its clock's 15.6 ms by default: a 16 ms timer would tick every
    // 31 ms. A millisecond clock while a timer runs keeps 60 Hz.
    timeBeginPeriod(kTimerResolutionMs);
    toolkit.timers[timer->id] = timer;
    return timer;
}

void StopNativeTimer(NativeTimer* timer) {
    if (!timer) return;
    KillTimer(nullptr, timer->id);
    timeEndPeriod(kTimerResolutionMs);
    toolkit.timers.erase(timer->id);
    delete timer;
}
