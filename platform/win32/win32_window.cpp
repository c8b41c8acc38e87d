// The window system's start, the 3D view's window (its frame, icon and SDL's hints) and the
// few facts SDL hands over: the GL context current and the keys of its messages.

#include "win32_window.h"

#include "window_system.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {

HICON LoadProgramIcon(int widthMetric, int heightMetric) {
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIconResource), IMAGE_ICON,
                   GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), LR_SHARED));
}

} // namespace

HWND SdlWindowHandle(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS)
        return nullptr;
    return info.info.win.window;
}

void SetProgramIcon(HWND window) {
    if (HICON small = LoadProgramIcon(SM_CXSMICON, SM_CYSMICON))
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    if (HICON big = LoadProgramIcon(SM_CXICON, SM_CYICON))
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
}

// Win32 reports its errors to each call; there is no connection to lose.
void StartWindowSystemErrors() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

bool OpenWindowSystem(std::string* error) {
    if (GetDesktopWindow()) return true;
    if (error) *error = "no desktop to show windows on";
    return false;
}

bool WindowSystemOpen() {
    return GetDesktopWindow() != nullptr;
}

void PrepareSdlVideo() {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "windows", SDL_HINT_OVERRIDE);
    // The view gives the mode back itself when the user leaves it (FollowFullscreen).
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
}

std::string VideoStartError(const std::string& reason) {
    return "cannot open the display (" + reason + ")";
}

void PlaceWindowFrame(SDL_Window* window, const DesktopRect& workArea, bool fill) {
    const HWND handle = SdlWindowHandle(window);
    if (!handle || workArea.width <= 0 || workArea.height <= 0) return;
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(handle, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrW(handle, GWL_EXSTYLE)));
    const int left = -frame.left, top = -frame.top, right = frame.right, bottom = frame.bottom;
    if (fill) {
        const int width = workArea.width - left - right, height = workArea.height - top - bottom;
        if (width <= 0 || height <= 0) return;
        SDL_SetWindowSize(window, width, height);
        SDL_SetWindowPosition(window, workArea.x + left, workArea.y + top);
        return;
    }
    int width, height;
    SDL_GetWindowSize(window, &width, &height);
    const DesktopPoint corner = CentreOn(workArea, width + left + right, height + top + bottom);
    // SDL places the client area; the frame goes around it.
    SDL_SetWindowPosition(window, corner.x + left, corner.y + top);
}

void SetNativeWindowIcon(SDL_Window* window) {
    if (const HWND handle = SdlWindowHandle(window)) SetProgramIcon(handle);
}

void* CurrentGLContext() {
    return wglGetCurrentContext();
}

bool ReadNativeKey(const SDL_SysWMmsg& message, NativeKey* key) {
    if (message.subsystem != SDL_SYSWM_WINDOWS) return false;
    const UINT type = message.msg.win.msg;
    const bool down = type == WM_KEYDOWN || type == WM_SYSKEYDOWN;
    if (!down && type != WM_KEYUP && type != WM_SYSKEYUP) return false;
    const int code = int(message.msg.win.wParam & 0xff);
    if (code == 0 || code == 0xff) return false; // a key without a virtual-key code
    *key = {code, down};
    return true;
}

// GDI has no scaler worth the copy: the view's own scaling serves, on the GPU or in software.
bool CanScaleFrames(SDL_Window*) {
    return false;
}
bool StartScaledFrames(SDL_Window*, int, int) {
    return false;
}
void EndScaledFrames() {}
bool ScaledFramesShared() {
    return false;
}
unsigned char* ScaledFramePixels(int* rowPixels) {
    if (rowPixels) *rowPixels = 0;
    return nullptr;
}
void FitScaledFrames(int, int, int, int, int, int) {}
void HandOverScaledFrame() {}
void ShowScaledFrame() {}
