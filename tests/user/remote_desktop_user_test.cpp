// The program on X servers that show their screen somewhere else than on a monitor: TigerVNC's
// Xvnc, whose viewers get the whole screen, and Xephyr -resizeable, a window on another server
// that a user resizes; and on servers with no 60 Hz mode at all (Xvfb, Xephyr), where the
// dialog's list stays empty, among them one without XRandR. run-with-x.sh starts each
// (GD_XSERVER says which); every case skips elsewhere, saying why.

#include "harness.h"
#include "monitors.h"
#include "program_windows.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// After gtest: Xlib defines None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

namespace {

// ---- what a VNC viewer gets ----

// A minimal RFB 3.8 client on the server's unix socket, without a password, in 32-bit true
// colour: the framebuffer's size and pixels, as one full update in raw encoding; and the screens
// a viewer asks for (ExtendedDesktopSize), as a viewer of several monitors does.
class RfbViewer {
public:
    explicit RfbViewer(const std::string& socketPath) {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        const timeval timeout{10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            Fail("cannot connect to " + socketPath);
        else
            Handshake();
    }
    ~RfbViewer() {
        if (fd_ >= 0) close(fd_);
    }
    RfbViewer(const RfbViewer&) = delete;
    RfbViewer& operator=(const RfbViewer&) = delete;

    // The picture, or nothing with the reason in Error().
    std::optional<user::Image> Picture() {
        const int32_t raw = 0;
        if (!error_.empty() || !SetEncodings({raw}) || !RequestUpdate(false)) return std::nullopt;
        long covered = 0;
        auto paint = [&](int x, int y, int w, int h, int32_t encoding) {
            if (encoding != raw || x + w > image_.width || y + h > image_.height)
                return Fail("a rectangle not asked for");
            std::vector<uint8_t> pixels(size_t(w) * h * 4);
            if (!Receive(pixels.data(), pixels.size())) return false;
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col) {
                    const uint8_t* p = &pixels[(size_t(row) * w + col) * 4];
                    uint8_t* to = &image_.rgba[(size_t(y + row) * image_.width + x + col) * 4];
                    to[0] = p[2], to[1] = p[1], to[2] = p[0], to[3] = 255;
                }
            covered += long(w) * h;
            return true;
        };
        while (covered < long(image_.width) * image_.height)
            if (!ReadUpdate(paint)) return std::nullopt;
        return image_;
    }

    // Asks for a framebuffer of these screens' bounding box, screen i with id i + 1; true once
    // the server says it has made it so.
    bool SetDesktop(const std::vector<user::Rect>& screens) {
        constexpr int32_t kExtendedDesktopSize = -308, raw = 0;
        int width = 0, height = 0;
        std::vector<uint8_t> message = {251, 0, 0, 0, 0, 0, uint8_t(screens.size()), 0};
        for (size_t i = 0; i < screens.size(); ++i) {
            const user::Rect& r = screens[i];
            width = std::max(width, r.x + r.width);
            height = std::max(height, r.y + r.height);
            uint8_t screen[16] = {0, 0, 0, uint8_t(i + 1)};
            Put16(screen + 4, r.x);
            Put16(screen + 6, r.y);
            Put16(screen + 8, r.width);
            Put16(screen + 10, r.height);
            message.insert(message.end(), screen, screen + 16);
        }
        Put16(&message[2], width);
        Put16(&message[4], height);
        // The server answers in an update; raw rectangles in it are read past.
        if (!error_.empty() || !SetEncodings({raw, kExtendedDesktopSize}) ||
            !Send(message.data(), message.size()) || !RequestUpdate(true))
            return false;
        int status = -1;
        auto answer = [&](int x, int y, int w, int h, int32_t encoding) {
            if (encoding == raw) {
                std::vector<uint8_t> pixels(size_t(w) * h * 4);
                return Receive(pixels.data(), pixels.size());
            }
            uint8_t count[4];
            if (encoding != kExtendedDesktopSize || !Receive(count, 4))
                return Fail("a rectangle not asked for");
            std::vector<uint8_t> layout(16 * size_t{count[0]});
            if (!Receive(layout.data(), layout.size())) return false;
            if (x == 1) status = y; // the answer to this client, not another change
            return true;
        };
        while (status < 0)
            if (!ReadUpdate(answer)) return false;
        return status == 0 ||
               Fail("the server refused the screens: status " + std::to_string(status));
    }

    const std::string& Error() const { return error_; }

private:
    bool Handshake() {
        char version[12];
        if (!Receive(version, 12)) return false;
        if (std::string(version, 4) != "RFB ") return Fail("no RFB server");
        uint8_t count, none = 1, shared = 1, init[24];
        if (!Send("RFB 003.008\n", 12) || !Receive(&count, 1)) return false;
        std::vector<uint8_t> types(count);
        if (count == 0 || !Receive(types.data(), count)) return Fail("the server refused us");
        if (std::find(types.begin(), types.end(), none) == types.end())
            return Fail("the server asks for a password");
        uint8_t result[4];
        if (!Send(&none, 1) || !Receive(result, 4) || Get32(result) != 0)
            return Fail("no access without a password");
        if (!Send(&shared, 1) || !Receive(init, 24)) return false;
        std::vector<uint8_t> name(Get32(init + 20));
        if (!Receive(name.data(), name.size())) return false;
        image_.width = Get16(init);
        image_.height = Get16(init + 2);
        image_.rgba.assign(size_t(image_.width) * image_.height * 4, 0);
        // SetPixelFormat: 32 bits, depth 24, little-endian, true colour, 8 bits each at 16, 8, 0.
        const uint8_t format[20] = {0, 0, 0, 0, 32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0};
        return Send(format, sizeof format);
    }
    bool SetEncodings(const std::vector<int32_t>& encodings) {
        std::vector<uint8_t> message = {2, 0, 0, uint8_t(encodings.size())};
        for (int32_t e : encodings)
            for (int shift : {24, 16, 8, 0})
                message.push_back(uint8_t(uint32_t(e) >> shift));
        return Send(message.data(), message.size());
    }
    bool RequestUpdate(bool incremental) {
        uint8_t request[10] = {3, uint8_t(incremental)};
        Put16(request + 6, image_.width);
        Put16(request + 8, image_.height);
        return Send(request, sizeof request);
    }
    // Reads the server's messages up to one framebuffer update, and hands each of its
    // rectangles to rect, which reads its data.
    bool ReadUpdate(const std::function<bool(int, int, int, int, int32_t)>& rect) {
        for (;;) {
            uint8_t type;
            if (!Receive(&type, 1)) return false;
            if (type == 2) continue; // a bell
            if (type == 3) {         // cut text
                uint8_t header[7];
                if (!Receive(header, 7)) return false;
                std::vector<uint8_t> text(Get32(header + 3));
                if (!Receive(text.data(), text.size())) return false;
                continue;
            }
            uint8_t header[3];
            if (type != 0) return Fail("unexpected message " + std::to_string(type));
            if (!Receive(header, 3)) return false;
            for (int r = Get16(header + 1); r > 0; --r) {
                uint8_t at[12];
                if (!Receive(at, 12) || !rect(Get16(at), Get16(at + 2), Get16(at + 4),
                                              Get16(at + 6), int32_t(Get32(at + 8))))
                    return false;
            }
            return true;
        }
    }
    bool Send(const void* data, size_t size) {
        if (write(fd_, data, size) == ssize_t(size)) return true;
        return Fail("the connection broke");
    }
    bool Receive(void* data, size_t size) {
        for (size_t got = 0; got < size;) {
            const ssize_t n = read(fd_, static_cast<uint8_t*>(data) + got, size - got);
            if (n <= 0) return Fail("the server said no more");
            got += size_t(n);
        }
        return true;
    }
    bool Fail(const std::string& why) {
        if (error_.empty()) error_ = why;
        return false;
    }
    static int Get16(const uint8_t* p) { return p[0] << 8 | p[1]; }
    static uint32_t Get32(const uint8_t* p) {
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    static void Put16(uint8_t* p, int value) {
        p[0] = uint8_t(value >> 8);
        p[1] = uint8_t(value);
    }

    int fd_ = -1;
    user::Image image_;
    std::string error_;
};

std::optional<user::Image> ViewerPicture(std::string* error) {
    RfbViewer viewer(user::Env("GD_VNC_SOCKET"));
    std::optional<user::Image> picture = viewer.Picture();
    *error = viewer.Error();
    return picture;
}

// The 3D view, drawn at drawn's size, fills the picture, as large as it fits with its
// proportions kept: the star at the centre, and the grid's blue, which the pointer's place below
// the middle brings into view, over most of it below the top third and in the bottom corners of
// the scaled frame (the desktop beside a view is black).
std::string ViewFills(const user::Image& picture, user::Size drawn) {
    const int w = picture.width, h = picture.height;
    const double scale = std::min(double(w) / drawn.width, double(h) / drawn.height);
    const int fitWidth = int(drawn.width * scale), fitHeight = int(drawn.height * scale);
    const int left = (w - fitWidth) / 2, bottom = (h + fitHeight) / 2 - 3;
    auto blue = [](user::Rgba p) { return p.r < 8 && p.g < 8 && p.b >= 8; };
    std::string wrong;
    if (!user::IsYellow(picture.Pixel(w / 2, h / 2))) wrong += "no star at the centre; ";
    int sampled = 0, tinted = 0;
    for (int y = h / 3; y < bottom; y += 4)
        for (int x = 0; x < w; x += 4) {
            ++sampled;
            tinted += blue(picture.Pixel(x, y));
        }
    if (tinted <= sampled / 2) wrong += "no grid below the top third; ";
    for (auto [x, y] : {std::pair{left + 2, bottom}, {left + fitWidth - 3, bottom}})
        if (!blue(picture.Pixel(x, y)))
            wrong += "no grid at " + std::to_string(x) + "," + std::to_string(y) + "; ";
    return wrong;
}

std::string Describe(const user::Rect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
           "+" + std::to_string(r.y);
}

// Escape, as a user ends the view, and the end it makes: status 0.
void EndWithEscape(user::Program& program, user::WindowId view) {
    user::Activate(view);
    user::PressKey(XK_Escape);
    int status = -1;
    EXPECT_TRUE(user::WaitExit(program, 10, &status)) << "still running after Escape";
    EXPECT_EQ(status, 0) << user::Describe(program);
}

// Fullscreen at size, with the pointer where the camera looks down on the grid.
user::WindowId OpenFullscreenAt(user::Program& program, user::Size size) {
    user::Size desktop;
    const std::vector<user::Size> listed = user::ExpectedResolutions(&desktop);
    const auto item = [&](user::Size s) {
        return int(std::find(listed.begin(), listed.end(), s) - listed.begin());
    };
    EXPECT_LT(item(size), int(listed.size())) << size << " is not listed";
    EXPECT_LT(item(desktop), int(listed.size())) << desktop << " is not listed";
    program = user::Launch({GD_PROGRAM});
    const user::WindowId dialog = user::WaitDialog(program);
    if (!dialog || !user::MoveInResolutionList(dialog, item(size) - item(desktop))) return 0;
    user::ClickControl(dialog, user::Control::Launch); // Fullscreen is preselected
    const user::WindowId view = user::WaitView(program);
    const user::Rect r = user::ClientRect(view);
    user::MoveMouse(r.x + r.width * 4 / 10, r.y + r.height * 6 / 10);
    return view;
}

user::Image Crop(const user::Image& image, const user::Rect& r) {
    user::Image part{r.width, r.height, {}};
    for (int y = r.y; y < r.y + r.height; ++y) {
        const auto row = image.rgba.begin() + (ptrdiff_t(y) * image.width + r.x) * 4;
        part.rgba.insert(part.rgba.end(), row, row + ptrdiff_t(r.width) * 4);
    }
    return part;
}

// The picture a viewer gets, once the view drawn at drawn's size fills its part of it (the
// whole picture by default); *why says what is still wrong.
bool WaitViewFillsPicture(user::Size drawn, std::string* why,
                          std::optional<user::Rect> part = std::nullopt) {
    return user::WaitFor(
        [&] {
            std::string error;
            const std::optional<user::Image> picture = ViewerPicture(&error);
            *why = !picture ? "no picture from the server: " + error
                            : ViewFills(part ? Crop(*picture, *part) : *picture, drawn);
            return why->empty();
        },
        15);
}

// The view's size, smaller than the screen's 1920x1080, at its proportions.
constexpr user::Size kDrawn{1280, 720};

class Vnc : public ::testing::Test {
protected:
    void SetUp() override {
        if (user::Env("GD_XSERVER") != "xvnc" || user::Env("GD_VNC_SOCKET").empty())
            GTEST_SKIP() << "needs Xvnc (run-with-x.sh --xvnc)";
        rig_ = user::LayoutArguments();
        before_ = user::MonitorLayout();
    }
    void TearDown() override {
        if (!rig_.empty()) user::Xrandr(rig_);
    }
    std::vector<std::string> rig_;
    std::string before_;
};

// Fullscreen at a smaller mode than the screen's fills the whole picture the viewer gets, not
// its top-left corner; Escape and kill -9 leave the layout as it was, and so as the viewer
// set it.
TEST_F(Vnc, FullscreenFillsThePictureAViewerGetsAndEveryEndLeavesTheLayout) {
    std::string error;
    const std::optional<user::Image> first = ViewerPicture(&error);
    ASSERT_TRUE(first) << error;
    const user::Rect screen = user::ScreenRect();
    ASSERT_EQ(first->width, screen.width);
    ASSERT_EQ(first->height, screen.height);

    for (const bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "kill -9" : "Escape");
        user::Program program;
        const user::WindowId view = OpenFullscreenAt(program, kDrawn);
        ASSERT_NE(view, 0u) << user::Describe(program);
        const user::Rect client = user::ClientRect(view);
        EXPECT_EQ(Describe(client), Describe(screen)) << "the view's window";
        std::string why;
        EXPECT_TRUE(WaitViewFillsPicture(kDrawn, &why)) << why << user::Describe(program);

        if (kill) {
            ::kill(program.pid, SIGKILL);
            EXPECT_TRUE(user::WaitExit(program, 10));
        } else {
            EndWithEscape(program, view);
        }
        // Anything to put back would be back within a second.
        user::WaitFor([&] { return user::MonitorLayout() != before_; }, 1);
        EXPECT_EQ(user::MonitorLayout(), before_);
    }
}

// A resize by another client during fullscreen (a viewer's, or xrandr's as here) is followed
// by the view and stays after the end.
TEST_F(Vnc, AnotherClientsResizeDuringFullscreenIsFollowedAndStays) {
    const std::vector<std::string> resize = {"--output", "VNC-0", "--mode", "1600x1200"};
    ASSERT_TRUE(user::Xrandr(resize));
    const std::string resized = user::MonitorLayout();
    ASSERT_TRUE(user::Xrandr(rig_));
    ASSERT_EQ(user::MonitorLayout(), before_);

    user::Program program;
    const user::WindowId view = OpenFullscreenAt(program, kDrawn);
    ASSERT_NE(view, 0u) << user::Describe(program);
    ASSERT_TRUE(user::Xrandr(resize));
    const user::Rect screen{0, 0, 1600, 1200};
    EXPECT_TRUE(
        user::WaitFor([&] { return Describe(user::ClientRect(view)) == Describe(screen); }, 10))
        << Describe(user::ClientRect(view));
    std::string why;
    EXPECT_TRUE(WaitViewFillsPicture(kDrawn, &why)) << why << user::Describe(program);

    EndWithEscape(program, view);
    EXPECT_EQ(user::MonitorLayout(), resized);
}

// A viewer of two monitors asks for a screen on each (3200x1080 in all): fullscreen fills the
// primary one, the one the viewer shows on its first monitor, and leaves the other as it was.
TEST_F(Vnc, OnTheTwoScreensOfAViewerFullscreenFillsThePrimaryOne) {
    const user::Rect first{0, 0, 1920, 1080}, second{1920, 0, 1280, 1024};
    {
        RfbViewer viewer(user::Env("GD_VNC_SOCKET"));
        ASSERT_TRUE(viewer.SetDesktop({first, second})) << viewer.Error();
    }
    ASSERT_TRUE(user::WaitFor(
        [] {
            return Describe(user::ScreenRect()) == Describe({0, 0, 3200, 1080});
        },
        10))
        << user::MonitorLayout();
    ASSERT_EQ(Describe(user::PrimaryMonitor().area), Describe(first)) << user::MonitorLayout();
    const std::string twoScreens = user::MonitorLayout();

    user::Program program;
    const user::WindowId view = OpenFullscreenAt(program, kDrawn);
    ASSERT_NE(view, 0u) << user::Describe(program);
    EXPECT_EQ(Describe(user::ClientRect(view)), Describe(first));
    std::string why;
    EXPECT_TRUE(WaitViewFillsPicture(kDrawn, &why, first)) << why << user::Describe(program);

    EndWithEscape(program, view);
    EXPECT_EQ(user::MonitorLayout(), twoScreens);

    // One screen again, for what follows; the second CRTC stays, turned off.
    RfbViewer viewer(user::Env("GD_VNC_SOCKET"));
    EXPECT_TRUE(viewer.SetDesktop({first})) << viewer.Error();
    EXPECT_TRUE(user::WaitFor([&] { return Describe(user::ScreenRect()) == Describe(first); }, 10));
}

// ---- a nested server resized by its host window ----

constexpr int kXephyrWidth = 1600, kXephyrHeight = 900; // as run-with-x.sh starts it

// Xephyr's own window on its host, found by the title it gives it.
class XephyrWindow {
public:
    XephyrWindow() {
        host_ = XOpenDisplay(user::Env("GD_XEPHYR_HOST").c_str());
        if (!host_) return;
        const std::string title = "Xephyr on " + user::Env("DISPLAY");
        ::Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(host_, DefaultRootWindow(host_), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count && !window_; ++i) {
            char* name = nullptr;
            if (XFetchName(host_, children[i], &name) && name &&
                std::string(name).rfind(title, 0) == 0)
                window_ = children[i];
            if (name) XFree(name);
        }
        if (children) XFree(children);
    }
    ~XephyrWindow() {
        if (host_) XCloseDisplay(host_);
    }
    XephyrWindow(const XephyrWindow&) = delete;
    XephyrWindow& operator=(const XephyrWindow&) = delete;

    bool Found() const { return window_ != 0; }
    // As a user drags its corner.
    void Resize(int width, int height) {
        XResizeWindow(host_, window_, unsigned(width), unsigned(height));
        XSync(host_, False);
    }

private:
    ::Display* host_ = nullptr;
    ::Window window_ = 0;
};

// Xephyr has no 60 Hz mode, so fullscreen opens at the desktop's size; when its host window
// shrinks, the screen does at once but the CRTC does not, and the view must keep to the screen.
TEST(Xephyr, TheFullscreenViewRefitsWhenTheHostWindowIsResized) {
    if (user::Env("GD_XSERVER") != "xephyr")
        GTEST_SKIP() << "needs Xephyr (run-with-x.sh --xephyr)";
    XephyrWindow host;
    ASSERT_TRUE(host.Found()) << "no Xephyr window on " << user::Env("GD_XEPHYR_HOST");
    ASSERT_EQ(Describe(user::ScreenRect()), Describe({0, 0, kXephyrWidth, kXephyrHeight}));

    user::Program program = user::Launch({GD_PROGRAM});
    const user::WindowId dialog = user::WaitDialog(program);
    ASSERT_NE(dialog, 0u) << user::Describe(program);
    user::ClickControl(dialog, user::Control::Launch); // nothing listed, Fullscreen preselected
    const user::WindowId view = user::WaitView(program);
    ASSERT_NE(view, 0u) << user::Describe(program);
    EXPECT_EQ(Describe(user::ClientRect(view)), Describe({0, 0, kXephyrWidth, kXephyrHeight}))
        << "fullscreen with nothing selected opens at the desktop's size";

    for (const user::Rect to : {user::Rect{0, 0, 1400, 800}, user::Rect{0, 0, 1200, 860}}) {
        SCOPED_TRACE(Describe(to));
        host.Resize(to.width, to.height);
        ASSERT_TRUE(user::WaitFor([&] { return Describe(user::ScreenRect()) == Describe(to); }, 10))
            << "Xephyr's screen stayed " << Describe(user::ScreenRect());
        EXPECT_TRUE(user::WaitFor(
            [&] {
                return Describe(user::ClientRect(view)) == Describe(to) && user::ShowsStar(view);
            },
            10))
            << "the view stayed " << Describe(user::ClientRect(view));
    }

    EndWithEscape(program, view);
    host.Resize(kXephyrWidth, kXephyrHeight);
}

// ---- no 60 Hz mode ----

// The primary monitor's work area as the window manager gives it, else the whole screen.
user::Rect WorkArea() {
    ::Display* display = user::Connection();
    user::Rect area = user::ScreenRect();
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_WORKAREA", False), 0, 4, False, XA_CARDINAL,
                           &type, &format, &items, &after, &data) == Success &&
        data && format == 32 && items == 4) {
        const long* v = reinterpret_cast<const long*>(data);
        area = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    }
    if (data) XFree(data);
    return area;
}

bool Inside(const user::Rect& inner, const user::Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// A window launched with nothing selected: its frame, title bar and all, within the work area.
void ExpectFrameOnTheWorkArea(user::WindowId view) {
    const user::Rect frame = user::FrameRect(view), area = WorkArea();
    EXPECT_TRUE(Inside(frame, area))
        << "frame " << Describe(frame) << ", work area " << Describe(area);
    if (user::HasWindowManager()) {
        EXPECT_LT(frame.y, user::ClientRect(view).y) << "no title bar";
    }
}

// The dialog's list stays empty; the terminal gets one line on why, naming the screen's own
// size among the modes, and "Launch Demo" windowed opens a window whose frame the work area
// holds, not one of the desktop's size hanging off it.
TEST(NoSixtyHertz, TheTerminalSaysWhyAndAWindowKeepsItsFrameOnTheWorkArea) {
    if (!user::ExpectedResolutions().empty())
        GTEST_SKIP() << "the display has 60 Hz modes (run-with-x.sh without --xorg has none)";
    const user::Rect screen = user::ScreenRect();
    user::Program program = user::Launch({GD_PROGRAM});
    const user::WindowId dialog = user::WaitDialog(program);
    ASSERT_NE(dialog, 0u) << user::Describe(program);

    const std::string said = user::ReadText(program.errFile);
    const std::string line =
        "gravity-demo: no display mode of at least 720 lines at 60 Hz to list; the display's "
        "modes: ";
    EXPECT_EQ(said.rfind(line, 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    const std::string own = std::to_string(screen.width) + "x" + std::to_string(screen.height);
    EXPECT_NE(said.find(own + " at 0 Hz"), std::string::npos) << said;

    user::ClickControl(dialog, user::Control::Windowed);
    user::ClickControl(dialog, user::Control::Launch);
    const user::WindowId view = user::WaitView(program);
    ASSERT_NE(view, 0u) << user::Describe(program);
    ExpectFrameOnTheWorkArea(view);

    EndWithEscape(program, view);
    EXPECT_EQ(user::ReadText(program.errFile), said) << "nothing more on the terminal";
}

// ---- no XRandR ----

// Nothing can list or switch modes: the list stays empty, and the terminal gets only the
// program's line on it, naming the screen's own size at a rate nobody knows, and nothing from
// libX11 about the missing extension. The dialog sits on the work area; "Launch Demo" with
// nothing selected opens fullscreen over the whole screen, the one monitor there is, recording
// no switch and starting no watcher, and windowed in a frame on the work area; Escape ends
// either with status 0.
TEST(NoRandr, FullscreenCoversTheScreenAWindowKeepsItsFrameAndTheTerminalGetsOneLine) {
    int eventBase, errorBase;
    if (XRRQueryExtension(user::Connection(), &eventBase, &errorBase))
        GTEST_SKIP() << "the server has XRandR (run-with-x.sh --without=RANDR has none)";
    const user::Rect screen = user::ScreenRect();
    const std::string line =
        "gravity-demo: no display mode of at least 720 lines at 60 Hz to list; the display's "
        "modes: " +
        std::to_string(screen.width) + "x" + std::to_string(screen.height) + " at 0 Hz\n";
    for (bool fullscreen : {true, false}) {
        SCOPED_TRACE(fullscreen ? "fullscreen" : "windowed");
        user::Program program = user::Launch({GD_PROGRAM});
        const user::WindowId dialog = user::WaitDialog(program);
        ASSERT_NE(dialog, 0u) << user::Describe(program);
        EXPECT_TRUE(Inside(user::FrameRect(dialog), WorkArea()))
            << "dialog " << Describe(user::FrameRect(dialog));
        if (!fullscreen) user::ClickControl(dialog, user::Control::Windowed);
        user::ClickControl(dialog, user::Control::Launch);
        const user::WindowId view = user::WaitView(program);
        ASSERT_NE(view, 0u) << user::Describe(program);
        if (fullscreen) {
            EXPECT_TRUE(user::WaitFor(
                [&] { return Describe(user::ClientRect(view)) == Describe(screen); }, 10))
                << "the view covers " << Describe(user::ClientRect(view));
            EXPECT_FALSE(user::SwitchesRecorded()) << "a switch recorded where nothing can switch";
            EXPECT_EQ(user::WatcherOf(program.pid), 0) << "a watcher where nothing was switched";
        } else {
            ExpectFrameOnTheWorkArea(view);
        }
        EndWithEscape(program, view);
        EXPECT_EQ(user::ReadText(program.errFile), line);
    }
}

} // namespace
