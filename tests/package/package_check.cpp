// Starts an installed copy of the program the way a desktop menu does, from a folder with no
// logo/ of its own, and checks that its settings dialog comes up titled and with the logo painted
// at the top of its client area; then presses "Cancel", which must end it with status 0.
//   gd_package_check LOGO_PNG COMMAND [ARGS...]
// Needs DISPLAY (run-with-x.sh). Exit status 0 when all holds, else 1 with the reasons on stderr.

#include "harness.h"
#include "program_windows.h"

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

// Pixels of the logo's top-left part that the canvas does not show as in the file; the window's
// frame hides the canvas's right edge.
int DifferingLogoPixels(user::WindowId dialog, const user::Image& logo, user::Image* shot) {
    *shot = user::Screenshot(dialog);
    int differing = 0;
    for (int y = 0; y < logo.height; ++y) {
        for (int x = 0; x < std::min(shot->width, logo.width); ++x) {
            user::Rgba a = shot->Pixel(x, y), b = logo.Pixel(x, y);
            differing += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    }
    return differing;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LOGO_PNG COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    std::vector<std::string> failures;
    auto fail = [&](const std::string& what) { failures.push_back(what); };

    const user::Image logo = user::LoadPng(argv[1]);
    if (logo.width == 0) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }

    user::Program program = user::Launch(std::vector<std::string>(argv + 2, argv + argc), {}, "/");
    const user::WindowId dialog = user::WaitDialog(program, 30, argv[1]);
    if (!dialog) {
        fail(user::Running(program)
                 ? "no dialog showing its logo appeared"
                 : "the program ended without a dialog, status " + std::to_string(program.status));
    } else {
        std::string title = user::WindowTitle(dialog);
        if (!std::regex_match(title, std::regex(R"(Gravity Demo by Marvolen \[[^\] ]+\])")))
            fail("dialog title \"" + title + "\"");

        user::Image shot;
        int differing = -1;
        user::WaitFor([&] { return (differing = DifferingLogoPixels(dialog, logo, &shot)) == 0; },
                      10);
        if (differing != 0) {
            user::SavePng(shot, "package-dialog.png");
            fail(std::to_string(differing) +
                 " pixels of the logo differ in the canvas (picture: package-dialog.png)");
        }

        user::ClickControl(dialog, user::Control::Cancel);
        int status = -1;
        if (!user::WaitExit(program, 10, &status))
            fail("still running 10 s after Cancel");
        else if (status != 0)
            fail("Cancel ended it with status " + std::to_string(status));
    }

    for (const std::string& f : failures)
        std::fprintf(stderr, "FAIL: %s\n", f.c_str());
    if (!failures.empty()) {
        std::fprintf(stderr, "program stderr:\n%s", user::ReadText(program.errFile).c_str());
        return 1;
    }
    std::printf("dialog shown with the logo; Cancel ended the program with status 0\n");
    return 0;
}
