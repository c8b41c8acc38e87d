// Lists the program's windows as Win32 sees them, for the Wine tests: each top-level window of
// the program (the dialog's class, SDL's), its frame and client area on the screen, and each
// control in it with its class, styles, text, place in the client area and state, one line each
// in UTF-8. Run in the same Wine prefix as the program, while it runs.
// Usage: gd_list_controls
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(length > 0 ? length : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

std::string Text(HWND window) {
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return Utf8(text);
}

std::string ClassOf(HWND window) {
    wchar_t name[128] = L"";
    GetClassNameW(window, name, 128);
    return Utf8(name);
}

// A program busy at its start must not hold the listing up.
LRESULT Ask(HWND control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(control, message, wParam, lParam, SMTO_ABORTIFHUNG, 2000, &result);
    return LRESULT(result);
}

BOOL CALLBACK ListControl(HWND control, LPARAM parentHandle) {
    const HWND parent = reinterpret_cast<HWND>(parentHandle);
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    const std::string kind = ClassOf(control);
    const auto style = unsigned(GetWindowLongPtrW(control, GWL_STYLE));
    std::printf("control %s style %08x at %ld %ld %ld %ld visible %d", kind.c_str(), style, r.left,
                r.top, r.right - r.left, r.bottom - r.top, IsWindowVisible(control) ? 1 : 0);
    if (kind == "Button")
        std::printf(" checked %d", int(Ask(control, BM_GETCHECK, 0, 0) == BST_CHECKED));
    if (kind == "ComboBox") {
        std::printf(" selected %d dropped %d", int(Ask(control, CB_GETCURSEL, 0, 0)),
                    int(Ask(control, CB_GETDROPPEDSTATE, 0, 0)));
    }
    std::printf(" text %s\n", Text(control).c_str());
    if (kind == "ComboBox") {
        const int count = int(Ask(control, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t item[256] = L"";
            if (Ask(control, CB_GETLBTEXTLEN, i, 0) < 256)
                Ask(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
            std::printf("item %s\n", Utf8(item).c_str());
        }
    }
    return TRUE;
}

BOOL CALLBACK ListWindow(HWND window, LPARAM) {
    const std::string kind = ClassOf(window);
    if (kind != "GravityDemoDialog" && kind != "SDL_app") return TRUE;
    RECT frame, client;
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    std::printf("window %s style %08x frame %ld %ld %ld %ld client %ld %ld %ld %ld visible %d "
                "text %s\n",
                kind.c_str(), unsigned(GetWindowLongPtrW(window, GWL_STYLE)), frame.left, frame.top,
                frame.right - frame.left, frame.bottom - frame.top, corner.x, corner.y,
                client.right, client.bottom, IsWindowVisible(window) ? 1 : 0, Text(window).c_str());
    EnumChildWindows(window, ListControl, reinterpret_cast<LPARAM>(window));
    return TRUE;
}

} // namespace

int main() {
    EnumWindows(ListWindow, 0);
    HWND focus = nullptr;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(0, &info)) focus = info.hwndFocus;
    std::printf("focus %s %s\n", focus ? ClassOf(focus).c_str() : "-",
                focus ? Text(focus).c_str() : "");
    return 0;
}
