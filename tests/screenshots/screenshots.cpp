// Makes the README's pictures as a user would see them: starts the program, saves the settings
// dialog as it opens, picks 1280x720 and "Windowed", presses "Launch Demo" and saves the 3D view
// a moment later, then presses Escape. Windows are saved with the window manager's frame.
//   gd_screenshots PROGRAM OUTPUT_DIR      (writes dialog.png and view.png)
// Needs Xorg with the dummy driver's 60 Hz modes (run-with-x.sh --xorg --wm).

#include "harness.h"
#include "program_windows.h"

#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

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
    user::Size desktop;
    const std::vector<user::Size> sizes = user::ExpectedResolutions(&desktop);
    auto chosen = std::find(sizes.begin(), sizes.end(), user::Size{1280, 720});
    auto from = std::find(sizes.begin(), sizes.end(), desktop);
    if (chosen == sizes.end() || from == sizes.end()) {
        std::fprintf(stderr, "gd_screenshots: needs 1280x720 and the desktop's size at 60 Hz "
                             "(Xorg with the dummy driver)\n");
        return 1;
    }

    user::Program program = user::Launch({argv[1]});
    const user::WindowId dialog = user::WaitDialog(program);
    if (!dialog) return Fail("no dialog", program);
    if (!Save(dialog, out + "/dialog.png")) return Fail("cannot write " + out, program);

    if (!user::MoveInResolutionList(dialog, int(chosen - from)))
        return Fail("the resolution list did not open and close", program);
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
