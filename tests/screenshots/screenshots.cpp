// Makes the README's pictures as a user would see them: starts the program, saves the settings
// dialog as it opens, picks 1280x720 and "Windowed", presses "Launch Demo" and saves the 3D view
// a moment later, then presses Escape. Windows are saved with the window manager's frame.
//   gd_screenshots PROGRAM OUTPUT_DIR      (writes dialog.png and view.png)
// Needs Xorg with the dummy driver's 60 Hz modes (run-with-x.sh --xorg --wm).

#include "graphics_modes.h"
#include "harness.h"
#include "program_windows.h"
#include "resolution_list.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The sizes the dialog lists, in its order (60 Hz, 720 lines or more, first of each size), and
// the index of the desktop's size among them, or -1.
std::vector<std::string> ListedSizes(int* desktopIndex) {
    int desktopWidth, desktopHeight;
    DesktopSize(desktopWidth, desktopHeight);
    std::vector<std::string> keys;
    *desktopIndex = -1;
    for (int i = 0; i < CountGraphicsModes(); ++i) {
        TGraphicsMode m = GetGraphicsMode(i);
        std::string key = std::to_string(m.width) + "x" + std::to_string(m.height);
        if (m.hertz != 60 || m.height < kMinResolutionHeight ||
            std::count(keys.begin(), keys.end(), key))
            continue;
        if (m.width == desktopWidth && m.height == desktopHeight) *desktopIndex = int(keys.size());
        keys.push_back(key);
    }
    return keys;
}

// FLTK's drop-down list: a top-level window that bypasses the window manager.
bool ListOpen() {
    Display* d = user::Connection();
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    bool open = false;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !open; ++i) {
            XWindowAttributes a;
            open = XGetWindowAttributes(d, children[i], &a) && a.override_redirect &&
                   a.map_state == IsViewable && a.width > 50 && a.height > 10;
        }
    }
    if (children) XFree(children);
    return open;
}

bool Save(user::WindowId window, const std::string& path) {
    if (!user::SavePng(user::Screenshot(user::FrameRect(window)), path)) return false;
    std::printf("saved %s\n", path.c_str());
    return true;
}

int Fail(const std::string& why, const user::Program& program) {
    std::fprintf(stderr, "gd_screenshots: %s\n%s", why.c_str(),
                 user::ReadText(program.errFile).c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string out = argv[2];
    int from = -1;
    std::vector<std::string> sizes = ListedSizes(&from);
    auto chosen = std::find(sizes.begin(), sizes.end(), "1280x720");
    if (chosen == sizes.end() || from < 0) {
        std::fprintf(stderr, "gd_screenshots: needs 1280x720 and the desktop's size at 60 Hz "
                             "(Xorg with the dummy driver)\n");
        return 1;
    }
    const int to = int(chosen - sizes.begin());

    user::Program program = user::Launch({argv[1]});
    const user::WindowId dialog = user::WaitDialog(program);
    if (!dialog) return Fail("no dialog", program);
    if (!Save(dialog, out + "/dialog.png")) return Fail("cannot write " + out, program);

    user::ClickControl(dialog, user::Control::Combo);
    if (!user::WaitFor(ListOpen, 5)) return Fail("the resolution list did not open", program);
    for (int i = from; i < to; ++i)
        user::PressKey(XK_Down);
    for (int i = to; i < from; ++i)
        user::PressKey(XK_Up);
    user::PressKey(XK_Return);
    user::WaitFor([] { return !ListOpen(); }, 5);
    user::ClickControl(dialog, user::Control::Windowed);
    user::ClickControl(dialog, user::Control::Launch);

    const user::WindowId view = user::WaitView(program, 30);
    const user::Rect r = view ? user::ClientRect(view) : user::Rect{};
    if (r.width != 1280 || r.height != 720) return Fail("no 1280x720 view", program);
    usleep(1500 * 1000); // the planet under way, the figures filled in
    if (!Save(view, out + "/view.png")) return Fail("cannot write " + out, program);

    user::Activate(view);
    user::PressKey(XK_Escape);
    int status = -1;
    if (!user::WaitExit(program, 10, &status) || status != 0)
        return Fail("Escape did not end the program with status 0", program);
    return 0;
}
