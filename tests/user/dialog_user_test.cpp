// The settings dialog as a user meets it: the real program on the test X server (Xorg with the
// dummy driver's modes and openbox), clicked and typed at through XTest, judged by what the
// window manager, XRandR and the screen show.

#include "harness.h"
#include "program_windows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// After gtest: Xlib defines None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(GD_SOURCE_DIR) / "tests" / "fixtures" / "png";

// Screenshots go beside the test program, in the build tree, wherever it is run from.
std::string OutputPath(const std::string& name) {
    return (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// Ends a program whose display opens no more: waits for its exit, watching that no 3D view
// appears meanwhile.
void ExpectEndsWithoutView(user::Program& program, const char* how) {
    bool viewSeen = false;
    bool ended = user::WaitFor(
        [&] {
            viewSeen = viewSeen || user::FindView() != 0;
            return !user::Running(program);
        },
        15);
    EXPECT_TRUE(ended) << how << ": still running";
    int status = -1;
    user::WaitExit(program, 1, &status);
    EXPECT_EQ(status, 0) << how << ", " << user::Describe(program);
    EXPECT_FALSE(viewSeen) << how << " opened a 3D display";
}

// The lines of text in a list's picture: runs of rows that hold dark or highlighted pixels.
int TextLines(const user::Image& list) {
    int lines = 0;
    bool inLine = false;
    for (int y = 2; y < list.height - 2; ++y) {
        bool ink = false;
        for (int x = 4; x < list.width - 4 && !ink; ++x) {
            user::Rgba p = list.Pixel(x, y);
            ink = p.r < 128 || p.g < 128 || p.b < 128;
        }
        lines += ink && !inLine;
        inLine = ink;
    }
    return lines;
}

fs::path TempDir(const std::string& name) {
    const fs::path dir = user::ScratchPath("dialog-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A copy of the program in a folder of its own, with logo/ as setUp makes it.
fs::path ProgramWithLogo(const std::string& name,
                         const std::function<void(const fs::path&)>& setUp) {
    fs::path dir = TempDir(name);
    fs::copy_file(GD_PROGRAM, dir / "gravity-demo");
    if (setUp) setUp(dir / "logo");
    // An ordinary user must reach it too (the unreadable-logo case runs as one).
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    return dir / "gravity-demo";
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A w x h PNG of one colour, written with the reference library.
void WriteSolidPng(const fs::path& path, int w, int h, user::Rgba colour) {
    user::Image image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i)
        image.rgba.insert(image.rgba.end(), {colour.r, colour.g, colour.b, 255});
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(user::SavePng(image, path.string()));
}

// The 8-bit RGBA a fixture decodes to, from the fixtures' manifest.
user::Image ExpectedFixture(const std::string& name) {
    std::ifstream in(kFixtures / "expected.txt");
    std::string line;
    user::Image image;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string file, w, h, hash, hex;
        fields >> file >> w >> h >> hash >> hex;
        if (file != name || hex.empty()) continue;
        image.width = std::stoi(w);
        image.height = std::stoi(h);
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            image.rgba.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return image;
}

bool Same(user::Rgba a, user::Rgba b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

std::string Text(user::Rgba p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) +
           ")";
}

} // namespace

TEST(Dialog, OpensWithTheApplicationTitleAtItsOuterSize) {
    user::Program program = user::Launch({GD_PROGRAM});
    user::WindowId dialog = user::WaitDialog(program);
    ASSERT_NE(dialog, 0u) << user::Describe(program);

    EXPECT_TRUE(std::regex_match(user::WindowTitle(dialog),
                                 std::regex(R"(Gravity Demo by Marvolen \[[^\] ]+\])")))
        << user::WindowTitle(dialog);
    // The 512 x 480 include the window manager's frame; where it opens on each desktop is
    // DialogDesktop's.
    user::Rect frame = user::FrameRect(dialog);
    EXPECT_EQ(frame.width, 512);
    EXPECT_EQ(frame.height, 480);

    user::ClickControl(dialog, user::Control::Cancel);
    ExpectEndsWithoutView(program, "Cancel");
}

TEST(Dialog, ListsExactlyTheSixtyHertzModesOfAtLeast720Lines) {
    if (!user::OnXorg()) GTEST_SKIP() << "needs Xorg with the dummy driver's modes (GD_XSERVER)";
    user::Size desktop;
    std::vector<user::Size> expected = user::ExpectedResolutions(&desktop);
    ASSERT_GE(expected.size(), 3u) << "the test server offers too few 60 Hz modes";
    int preselected = -1;
    for (size_t k = 0; k < expected.size(); ++k)
        if (expected[k] == desktop) preselected = int(k);
    ASSERT_GE(preselected, 0) << "the desktop's size is not among the modes";

    // As many lines in the opened list as sizes admitted.
    {
        user::Program program = user::Launch({GD_PROGRAM});
        user::WindowId dialog = user::WaitDialog(program);
        ASSERT_NE(dialog, 0u) << user::Describe(program);
        const user::WindowId popup = user::OpenResolutionList(dialog);
        ASSERT_NE(popup, 0u) << "the list did not open";
        // Counted once it is drawn: the count stops changing at the full list.
        user::Image list;
        user::WaitFor(
            [&] {
                list = user::Screenshot(popup);
                return TextLines(list) == int(expected.size());
            },
            5);
        user::SavePng(list, OutputPath("dialog-list.png"));
        EXPECT_EQ(TextLines(list), int(expected.size()));
        user::PressKey(XK_Escape);
        user::CloseWindow(dialog);
        ExpectEndsWithoutView(program, "close box");
    }

    // Item k, launched windowed, opens a view of the k-th admitted size.
    for (int k = 0; k < int(expected.size()); ++k) {
        SCOPED_TRACE("item " + std::to_string(k));
        user::Program program = user::Launch({GD_PROGRAM});
        user::WindowId dialog = user::WaitDialog(program);
        ASSERT_NE(dialog, 0u) << user::Describe(program);
        ASSERT_TRUE(user::MoveInResolutionList(dialog, k - preselected));
        user::ClickControl(dialog, user::Control::Windowed);
        user::ClickControl(dialog, user::Control::Launch);
        user::WindowId view = user::WaitView(program);
        ASSERT_NE(view, 0u) << user::Describe(program);
        user::Rect client = user::ClientRect(view);
        EXPECT_EQ((user::Size{client.width, client.height}), expected[size_t(k)]);
        EXPECT_EQ(user::CurrentMode().width, desktop.width) << "windowed changed the mode";
        user::CloseWindow(view);
        int status = -1;
        EXPECT_TRUE(user::WaitExit(program, 10, &status));
        EXPECT_EQ(status, 0) << user::Describe(program);
    }
}

TEST(Dialog, FullscreenSwitchesTheScreenToTheChosenSizeAndEscapeRestoresIt) {
    if (!user::OnXorg()) GTEST_SKIP() << "needs Xorg with the dummy driver's modes (GD_XSERVER)";
    user::Size desktop;
    std::vector<user::Size> expected = user::ExpectedResolutions(&desktop);
    auto chosen = std::find(expected.begin(), expected.end(), user::Size{1280, 720});
    ASSERT_NE(chosen, expected.end()) << "the test server offers no 1280x720 at 60 Hz";
    auto preselected = std::find(expected.begin(), expected.end(), desktop);
    ASSERT_NE(preselected, expected.end());

    user::Program program = user::Launch({GD_PROGRAM});
    user::WindowId dialog = user::WaitDialog(program);
    ASSERT_NE(dialog, 0u) << user::Describe(program);
    ASSERT_TRUE(user::MoveInResolutionList(dialog, int(chosen - preselected)));
    user::ClickControl(dialog, user::Control::Launch); // Fullscreen is preselected

    user::WindowId view = user::WaitView(program);
    ASSERT_NE(view, 0u) << user::Describe(program);
    user::Mode mode = user::CurrentMode();
    EXPECT_EQ(mode.width, 1280);
    EXPECT_EQ(mode.height, 720);
    EXPECT_NEAR(mode.hertz, 60, 0.5);

    ASSERT_TRUE(user::Activate(view));
    user::PressKey(XK_Escape);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(program, 10, &status));
    EXPECT_EQ(status, 0) << user::Describe(program);
    EXPECT_TRUE(user::WaitFor([&] { return user::CurrentMode().width == desktop.width; }, 5));
    EXPECT_EQ(user::CurrentMode().height, desktop.height);
}

TEST(Dialog, CancelTheCloseBoxAndTerminateSignalsEndWithStatusZero) {
    struct {
        const char* how;
        std::function<void(user::Program&, user::WindowId)> act;
    } cases[] = {
        {"Cancel",
         [](user::Program&, user::WindowId d) { user::ClickControl(d, user::Control::Cancel); }},
        {"close box", [](user::Program&, user::WindowId d) { user::CloseWindow(d); }},
        {"SIGTERM", [](user::Program& p, user::WindowId) { kill(p.pid, SIGTERM); }},
        {"SIGINT", [](user::Program& p, user::WindowId) { kill(p.pid, SIGINT); }},
        {"Tab to Cancel, Space",
         [](user::Program&, user::WindowId) {
             // From the logo canvas: list, Fullscreen, Windowed, Launch Demo, Cancel.
             for (int i = 0; i < 5; ++i)
                 user::PressKey(XK_Tab);
             user::PressKey(XK_space);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        user::Program program = user::Launch({GD_PROGRAM});
        user::WindowId dialog = user::WaitDialog(program);
        ASSERT_NE(dialog, 0u) << user::Describe(program);
        c.act(program, dialog);
        ExpectEndsWithoutView(program, c.how);
        EXPECT_EQ(user::ReadText(program.outFile), "");
    }
}

TEST(Dialog, EscapeDoesNotCloseTheDialog) {
    user::Program program = user::Launch({GD_PROGRAM});
    user::WindowId dialog = user::WaitDialog(program);
    ASSERT_NE(dialog, 0u) << user::Describe(program);
    user::PressKey(XK_Escape);
    // The list opening on a click after the key shows that the program has handled the key.
    const user::WindowId list = user::OpenResolutionList(dialog);
    EXPECT_NE(list, 0u) << "the dialog took no click after Escape";
    EXPECT_TRUE(user::Running(program));
    EXPECT_EQ(user::FindDialog(), dialog);
    if (list) {
        user::PressKey(XK_Escape); // closes the list
        EXPECT_TRUE(user::WaitWindowGone(list, 5));
    }
    user::ClickControl(dialog, user::Control::Cancel);
    ExpectEndsWithoutView(program, "Cancel");
}

TEST(Dialog, KeyboardAloneLaunchesWindowed) {
    user::Program program = user::Launch({GD_PROGRAM});
    user::WindowId dialog = user::WaitDialog(program);
    ASSERT_NE(dialog, 0u) << user::Describe(program);
    for (int i = 0; i < 3; ++i)
        user::PressKey(XK_Tab); // to Windowed
    user::PressKey(XK_space);
    user::PressKey(XK_Tab); // to Launch Demo
    user::PressKey(XK_Return);
    user::WindowId view = user::WaitView(program);
    ASSERT_NE(view, 0u) << user::Describe(program);
    EXPECT_LT(user::FrameRect(view).y, user::ClientRect(view).y) << "no title bar: not windowed";
    user::CloseWindow(view);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(program, 10, &status));
    EXPECT_EQ(status, 0) << user::Describe(program);
}

// The picture in docs/screenshots/dialog.png comes from here.
TEST(Dialog, ShowsTheLogoAboveTheSettings) {
    user::Program program = user::Launch({GD_PROGRAM});
    user::WindowId dialog = user::WaitDialog(program);
    ASSERT_NE(dialog, 0u) << user::Describe(program);
    // Every pixel of the logo as in the file, as far as the frame lets it show.
    user::Image logo = user::LoadPng(user::kLogoPath);
    ASSERT_EQ(logo.width, 512);
    ASSERT_EQ(logo.height, 256);
    auto differing = [&](const user::Image& shot) {
        int count = 0;
        for (int y = 0; y < logo.height; ++y)
            for (int x = 0; x < std::min(shot.width, logo.width); ++x)
                count += !Same(shot.Pixel(x, y), logo.Pixel(x, y));
        return count;
    };
    user::Image shot;
    user::WaitFor(
        [&] {
            shot = user::Screenshot(dialog);
            return differing(shot) == 0;
        },
        10);
    EXPECT_EQ(differing(shot), 0);
    ASSERT_TRUE(user::SavePng(user::Screenshot(user::FrameRect(dialog)), OutputPath("dialog.png")));
    std::cout << "screenshot: " << OutputPath("dialog.png") << "\n";

    // Below the logo the 10-pixel gap and the panel show the window's own colour.
    user::Rgba background = shot.Pixel(5, shot.height - 5);
    for (int y = 256; y < 266; ++y)
        EXPECT_TRUE(Same(shot.Pixel(100, y), background)) << y;

    user::ClickControl(dialog, user::Control::Cancel);
    ExpectEndsWithoutView(program, "Cancel");
}

// Whatever logo/logo.png holds, the dialog opens, shows what it can, and Cancel ends it.
TEST(Dialog, EveryLogoFileOpensTheDialog) {
    auto fixture = [](const char* name) {
        return [name](const fs::path& logo) {
            fs::create_directories(logo);
            fs::copy_file(kFixtures / name, logo / "logo.png");
        };
    };
    const user::Rgba kMagenta{255, 0, 255, 255};
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> setUp;
        int canvasHeight;
        bool black = false;             // the canvas painted black: no logo
        const char* expected = nullptr; // fixture whose pixels must show at the top centre
        bool asOrdinaryUser = false;
    };
    const std::vector<Case> cases = {
        {"missing", nullptr, 256, true},
        {"empty", [](const fs::path& l) { WriteFile(l / "logo.png", ""); }, 256, true},
        {"truncated", fixture("truncated.png"), 256, true},
        {"wrong signature", fixture("signature.png"), 256, true},
        {"a directory", [](const fs::path& l) { fs::create_directories(l / "logo.png"); }, 256,
         true},
        {"unreadable",
         [](const fs::path& l) {
             fs::create_directories(l);
             fs::copy_file(user::kLogoPath, l / "logo.png");
             fs::permissions(l / "logo.png", fs::perms::none);
         },
         256, true, nullptr, true},
        {"over the size limit", fixture("over-limit-wide.png"), 256, true},
        {"huge declared size", fixture("huge-declared.png"), 256, true},
        {"1x1", fixture("1x1.png"), 1},
        {"16-bit", fixture("rgb-16.png"), 7, false, "rgb-16.png"},
        {"interlaced", fixture("rgb-8-interlaced.png"), 7, false, "rgb-8-interlaced.png"},
        {"palette with transparency", fixture("palette-8-trns.png"), 7},
        {"256 high", [&](const fs::path& l) { WriteSolidPng(l / "logo.png", 512, 256, kMagenta); },
         256},
        {"300 high, under the panel",
         [&](const fs::path& l) { WriteSolidPng(l / "logo.png", 512, 300, kMagenta); }, 300},
    };
    bool root = geteuid() == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path program = ProgramWithLogo(std::to_string(&c - cases.data()), c.setUp);
        struct RemoveOnExit {
            fs::path dir;
            ~RemoveOnExit() { fs::remove_all(dir); }
        } removeOnExit{program.parent_path()};
        std::vector<std::string> argv = {program.string()};
        if (c.asOrdinaryUser && root)
            argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                       "--clear-groups", "--"});
        user::Program run = user::Launch(argv, {}, program.parent_path().string());
        user::WindowId dialog = user::WaitDialog(
            run, 30, c.black ? "" : (program.parent_path() / "logo" / "logo.png").string());
        ASSERT_NE(dialog, 0u) << user::Describe(run);
        // What the dialog shows, in words; empty when all is as it should be.
        auto problems = [&](const user::Image& shot) {
            std::string found;
            auto expect = [&](bool holds, const std::string& what) {
                if (!holds) found += what + "; ";
            };
            user::Rgba background = shot.Pixel(5, shot.height - 5);
            // The canvas ends at its height: the window's colour shows below, above the panel.
            if (c.canvasHeight + 2 < 266) {
                user::Rgba below = shot.Pixel(100, c.canvasHeight + 1);
                expect(Same(below, background), "below the canvas " + Text(below));
            }
            if (c.black) {
                for (auto [x, y] : {std::pair{0, 0}, {255, 128}, {500, 255}})
                    expect(Same(shot.Pixel(x, y), user::Rgba{0, 0, 0, 255}),
                           "not black at " + std::to_string(x) + "," + std::to_string(y));
            }
            if (c.expected) {
                user::Image logo = ExpectedFixture(c.expected);
                int left = 256 - logo.width / 2, differing = 0;
                for (int y = 0; y < logo.height; ++y)
                    for (int x = 0; x < logo.width; ++x)
                        differing += !Same(shot.Pixel(left + x, y), logo.Pixel(x, y));
                expect(logo.width > 0 && differing == 0,
                       std::to_string(differing) + " logo pixels differ");
            }
            if (c.canvasHeight == 300) // the canvas covers the panel's top edge
                expect(Same(shot.Pixel(100, 280), kMagenta), "panel's top edge not covered");
            if (c.canvasHeight == 256 && !c.black)
                expect(Same(shot.Pixel(100, 255), kMagenta), "logo's last row not shown");
            return found;
        };
        // The picture checked is the one waited for.
        user::Image shot;
        user::WaitFor(
            [&] {
                shot = user::Screenshot(dialog);
                return problems(shot).empty();
            },
            10);
        user::SavePng(shot,
                      OutputPath("dialog-logo-" + std::to_string(&c - cases.data()) + ".png"));
        EXPECT_EQ(problems(shot), "");

        user::ClickControl(dialog, user::Control::Cancel);
        ExpectEndsWithoutView(run, "Cancel");
    }
}
