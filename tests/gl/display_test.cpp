// Opening and closing the display, and the input it delivers, on the test X server.
#include "gl_fixture.h"

#include "camera.h"
#include "desktop_x11.h"
#include "display_config.h"
#include "flip.h"
#include "gravity.h"
#include "input.h"
#include "run_sequence.h"
#include "scene.h"
#include "texture.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace gltest;

namespace {

bool RealModes() {
    const char* server = std::getenv("GD_XSERVER");
    return server && std::strcmp(server, "xorg") == 0;
}

void Push(const SDL_Event& e) {
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
}

// A key event as the X server delivers it, to the display's window on SDL's own connection,
// queued there once the server has answered. The key is the one the server's layout gives the
// keysym.
void SendKey(KeySym keysym, bool down) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(DisplayWindow(), &info)) << SDL_GetError();
    ::Display* display = info.info.x11.display;
    XEvent e = {};
    e.xkey.type = down ? KeyPress : KeyRelease;
    e.xkey.display = display;
    e.xkey.window = info.info.x11.window;
    e.xkey.root = DefaultRootWindow(display);
    e.xkey.same_screen = True;
    e.xkey.keycode = XKeysymToKeycode(display, keysym);
    XSendEvent(display, e.xkey.window, False, down ? KeyPressMask : KeyReleaseMask, &e);
    XSync(display, False);
}

// The frame's end: the queries after it read what came before it.
void EndFrame() {
    Flip(0);
}

TEST(Display, OpensACentredWindowOfTheClientSizeCaptionedWithTheTitle) {
    AppTitle("Engine under test");
    ASSERT_TRUE(TGlobal::Graphics3D(320, 200, 0, 2, 60, -1)) << DisplayError();
    EXPECT_EQ(GraphicsWidth(), 320);
    EXPECT_EQ(GraphicsHeight(), 200);
    ASSERT_NE(CurrentGraphics(), nullptr);
    EXPECT_EQ(CurrentGraphics()->native, DisplayWindow());
    EXPECT_STREQ(SDL_GetWindowTitle(DisplayWindow()), "Engine under test");
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(DisplayWindow(), &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    SDL_Rect bounds;
    SDL_GetDisplayBounds(0, &bounds);
    SDL_GetWindowPosition(DisplayWindow(), &x, &y);
    // The window manager may add its frame; the client area stays about centred.
    EXPECT_NEAR(x, bounds.x + (bounds.w - 320) / 2, 30);
    EXPECT_NEAR(y, bounds.y + (bounds.h - 200) / 2, 30);

    EndGraphics();
    EXPECT_FALSE(DisplayOpen());
    EXPECT_EQ(CurrentGraphics(), nullptr);
    EXPECT_EQ(GraphicsWidth(), 0);
}

TEST(Display, ReopeningKeepsTexturesAndMeshesUsable) {
    ResetPlatform();
    TTexture* texture = TTexture::CreateTexture(8, 8, 1, 1); // before any display
    EXPECT_EQ(texture->glName, 0u);
    ASSERT_TRUE(OpenDisplay(200, 100)) << DisplayError();
    EXPECT_NE(texture->glName, 0u);
    EndGraphics();
    EXPECT_EQ(texture->glName, 0u);

    // A scene built while no display is open renders once one is.
    TCamera* camera = TCamera::CreateCamera();
    TMesh* sphere = TMesh::CreateSphere(12);
    PositionEntity(sphere, 0, 0, 4);
    EntityFX(sphere, 1);
    ASSERT_TRUE(OpenDisplay(200, 100)) << DisplayError();
    TGlobal::RenderWorld();
    EXPECT_EQ(ReadPixel(100, 50), (Rgb{255, 255, 255}));
    FreeEntity(camera);
    FreeEntity(sphere);
}

TEST(Display, OpeningClearsPolledInput) {
    ASSERT_TRUE(OpenDisplay()) << DisplayError();
    InputKey(KEY_ESCAPE, true);
    InputMouseButton(1, true);
    InputCloseRequest();
    EndGraphics();
    ASSERT_TRUE(OpenDisplay()) << DisplayError();
    EXPECT_EQ(KeyHit(KEY_ESCAPE), 0);
    EXPECT_EQ(KeyDown(KEY_ESCAPE), 0);
    EXPECT_EQ(MouseDown(1), 0);
    EXPECT_EQ(CloseRequest(), 0);
}

// Every monitor as XRandR reports it, in one line each, so that a difference shows which.
std::string Layout(const DisplayConfig& config) {
    std::string text =
        "screen " + std::to_string(config.width) + "x" + std::to_string(config.height) + "\n";
    for (int i = 0; i < config.crtcCount; ++i) {
        const CrtcConfig& c = config.crtcs[i];
        text += "crtc " + std::to_string(c.crtc) + " mode " + std::to_string(c.mode) + " " +
                std::to_string(c.width) + "x" + std::to_string(c.height) + "+" +
                std::to_string(c.x) + "+" + std::to_string(c.y) + " rotation " +
                std::to_string(c.rotation) + " outputs";
        for (int o = 0; o < c.outputCount; ++o)
            text += " " + std::to_string(c.outputs[o]);
        text += i == config.primary ? " primary\n" : "\n";
    }
    return text;
}

DisplayConfig ReadMonitors() {
    DisplayConfig config;
    Display* x = XOpenDisplay(nullptr);
    EXPECT_NE(x, nullptr);
    if (!x) return config;
    EXPECT_TRUE(ReadDisplayConfig(x, &config));
    XCloseDisplay(x);
    return config;
}

// On one monitor or two (the test server's set-ups), the primary one switches, and closing
// gives every monitor back its mode, place and rate.
TEST(Display, FullscreenSwitchesThePrimaryMonitorAndClosingRestoresEveryMonitor) {
    if (!RealModes()) GTEST_SKIP() << "needs Xorg with the dummy driver's modes (GD_XSERVER=xorg)";
    EndGraphics();
    const DisplayConfig before = ReadMonitors();
    ASSERT_GE(before.primary, 0);
    const CrtcConfig primary = before.crtcs[before.primary];
    if (primary.width == 1280 && primary.height == 720) GTEST_SKIP() << "already 1280x720";

    ASSERT_TRUE(TGlobal::Graphics3D(1280, 720, 32, 1, 60, -1)) << DisplayError();
    const DisplayConfig during = ReadMonitors();
    ASSERT_EQ(during.primary, before.primary);
    const CrtcConfig& shown = during.crtcs[during.primary];
    EXPECT_EQ(shown.width, 1280);
    EXPECT_EQ(shown.height, 720);
    EXPECT_EQ(shown.x, primary.x);
    EXPECT_EQ(shown.y, primary.y);
    for (int i = 0; i < before.crtcCount; ++i) {
        if (i == before.primary) continue;
        EXPECT_EQ(during.crtcs[i].mode, before.crtcs[i].mode) << i;
    }
    EXPECT_EQ(GraphicsWidth(), 1280);
    EXPECT_EQ(GraphicsHeight(), 720);
    EXPECT_EQ(CurrentGraphics()->refreshHz, 60); // the dummy driver's 1280x720_60
    int x = 0, y = 0;
    SDL_GetWindowPosition(DisplayWindow(), &x, &y);
    EXPECT_EQ(x, primary.x);
    EXPECT_EQ(y, primary.y);
    EndGraphics();

    EXPECT_EQ(Layout(ReadMonitors()), Layout(before));
}

// What the dialog opens when nothing was selected: no size of its own, the work area's less the
// frame the manager gives it. Fullscreen has no such size.
TEST(Display, AWindowOfNoSizeIsAsLargeAsTheWorkAreaHoldsWithItsFrame) {
    ASSERT_TRUE(TGlobal::Graphics3D(0, 0, 0, 2, 60, -1)) << DisplayError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(DisplayWindow(), &info)) << SDL_GetError();
    ::Display* display = info.info.x11.display;
    const DesktopRect area = X11PrimaryWorkArea(display, DefaultScreen(display));
    FrameExtents frame; // none without a window manager
    WaitFrameExtents(
        display, DefaultScreen(display), info.info.x11.window, [] { SDL_Delay(1); }, &frame);
    EXPECT_EQ(GraphicsWidth() + frame.left + frame.right, area.width);
    EXPECT_EQ(GraphicsHeight() + frame.top + frame.bottom, area.height);
    int w = 0, h = 0;
    SDL_GetWindowSize(DisplayWindow(), &w, &h);
    EXPECT_EQ(w, GraphicsWidth());
    EXPECT_EQ(h, GraphicsHeight());
    EXPECT_FALSE(FrameOffscreen()) << "drawn at the window's own size";
    EndGraphics();

    EXPECT_FALSE(TGlobal::Graphics3D(0, 0, 0, 1, 60, -1));
    EXPECT_STREQ(DisplayError(), "no display of 0x0");
    EXPECT_FALSE(DisplayOpen());
}

TEST(Display, AModeThatDoesNotExistFailsWithAReason) {
    EXPECT_FALSE(TGlobal::Graphics3D(99999, 99999, 32, 1, 60, -1));
    EXPECT_STREQ(DisplayError(), "no display mode 99999x99999 at 60 Hz");
    EXPECT_FALSE(DisplayOpen());
}

TEST(DisplayDeathTest, WithoutAnXServerOpeningFailsWithAReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, no SDL state inherited
    EXPECT_EXIT(
        {
            // SDL's video started again, as the start-up starts it, with no server to find.
            EndVideo();
            unsetenv("DISPLAY");
            EXPECT_FALSE(StartVideo());
            const bool opened = TGlobal::Graphics3D(640, 480, 0, 2, 60, -1);
            std::fprintf(stderr, "%s\n", DisplayError());
            std::exit(opened ? 0 : 1);
        },
        ::testing::ExitedWithCode(1), "cannot open the X display");
}

// An Xvfb of this process's own without XRandR, on a free display; empty when none started.
struct ServerWithoutRandr {
    std::string name;
    pid_t pid = -1;

    ServerWithoutRandr() {
        for (int n = 601; n < 700 && name.empty(); ++n) {
            const std::string display = ":" + std::to_string(n);
            if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0) continue;
            const char* argv[] = {"Xvfb",         display.c_str(), "-screen", "0",
                                  "1280x1024x24", "-nolisten",     "tcp",     "-extension",
                                  "RANDR",        nullptr};
            posix_spawn_file_actions_t quiet;
            posix_spawn_file_actions_init(&quiet);
            posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
            const bool spawned = posix_spawnp(&pid, "Xvfb", &quiet, nullptr,
                                              const_cast<char* const*>(argv), environ) == 0;
            posix_spawn_file_actions_destroy(&quiet);
            if (!spawned) pid = -1;
            for (int tries = 0; pid > 0 && tries < 500 && name.empty(); ++tries) {
                if (waitpid(pid, nullptr, WNOHANG) == pid) {
                    pid = -1; // another server had the number after all
                } else if (::Display* x = XOpenDisplay(display.c_str())) {
                    XCloseDisplay(x);
                    name = display;
                } else {
                    usleep(10000);
                }
            }
            if (name.empty()) Stop();
        }
    }
    ~ServerWithoutRandr() { Stop(); }
    void Stop() {
        if (pid > 0 && kill(pid, SIGTERM) == 0) waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

// Fullscreen at 800x600 and at a size wider than the screen on a server without XRandR, from
// SDL's video start to its end; what goes wrong, in words, "" when nothing does.
std::string FullscreenWithoutRandr() {
    ServerWithoutRandr server;
    if (server.name.empty()) return "no Xvfb could be started";
    EndVideo();
    setenv("DISPLAY", server.name.c_str(), 1);
    std::string wrong;
    // What the program would print goes to a file, and stderr keeps the test's words.
    std::FILE* said = std::tmpfile();
    const int testStderr = dup(2);
    dup2(fileno(said), 2);
    if (!StartVideo()) wrong += "no video; ";
    if (TGlobal::Graphics3D(800, 600, 0, 1, 60, -1)) {
        int x = -1, y = -1, w = 0, h = 0;
        SDL_GetWindowPosition(DisplayWindow(), &x, &y);
        SDL_GetWindowSize(DisplayWindow(), &w, &h);
        if (x != 0 || y != 0 || w != 1280 || h != 1024)
            wrong += "the window is " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                     std::to_string(x) + "+" + std::to_string(y) + "; ";
        if (GraphicsWidth() != 800 || GraphicsHeight() != 600) wrong += "not 800x600; ";
        if (!FrameOffscreen()) wrong += "not drawn scaled; ";
        Flip(1);
        EndGraphics();
    } else {
        wrong += std::string("not opened: ") + DisplayError() + "; ";
    }
    if (TGlobal::Graphics3D(1281, 1024, 0, 1, 60, -1))
        wrong += "opened wider than the screen; ";
    else if (std::strcmp(DisplayError(), "no display mode 1281x1024 at 60 Hz") != 0)
        wrong += std::string("wider than the screen: ") + DisplayError() + "; ";
    EndVideo();
    ::Display* after = XOpenDisplay(nullptr);
    if (DisplayWidth(after, 0) != 1280 || DisplayHeight(after, 0) != 1024)
        wrong += "the screen changed; ";
    XCloseDisplay(after);
    std::fflush(stderr);
    dup2(testStderr, 2);
    std::rewind(said);
    char text[1024] = {};
    if (std::fread(text, 1, sizeof text - 1, said) > 0) wrong += std::string("stderr: ") + text;
    std::fclose(said);
    return wrong;
}

// Nothing can switch the screen there: fullscreen at a size smaller than the screen's covers the
// whole screen, the one monitor, and shows that size scaled, while one that the screen cannot
// hold fails as a mode that no display has; the screen stays as it was, and nothing from
// libX11 reaches stderr, neither from the display nor from SDL's video.
TEST(DisplayDeathTest, WithoutXRandrFullscreenCoversTheScreenAndShowsASmallerSizeScaled) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, no SDL state inherited
    EXPECT_EXIT(
        {
            const std::string wrong = FullscreenWithoutRandr();
            std::fprintf(stderr, "%s\n", wrong.empty() ? "as it should" : wrong.c_str());
            // Without the exit's leak check: SDL's end closed the connection that Mesa loaded its
            // driver for, the driver went with it, and what it kept for the process would show
            // as leaks of a module no longer there.
            _exit(wrong.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "as it should");
}

TEST(Input, KeysArriveAsVirtualKeyCodesAndRepeatsAreNoNewHits) {
    ASSERT_TRUE(OpenDisplay()) << DisplayError();
    const struct {
        KeySym keysym;
        int key;
    } keys[] = {
        {XK_Escape, 27}, {XK_Left, 37}, {XK_Up, 38},    {XK_Right, 39},
        {XK_Down, 40},   {XK_F1, 112},  {XK_F2, 113},   {XK_F3, 114},
        {XK_F12, 123},   {XK_a, 65},    {XK_z, 90},     {XK_0, 48},
        {XK_1, 49},      {XK_9, 57},    {XK_space, 32}, {XK_Return, 13},
    };
    for (const auto& k : keys) {
        SendKey(k.keysym, true);
        SendKey(k.keysym, true); // auto-repeat: X sends presses without releases
        EndFrame();
        EXPECT_EQ(KeyDown(k.key), 1) << k.key;
        SendKey(k.keysym, false);
        SendKey(k.keysym, true);
        EndFrame();
        EXPECT_EQ(KeyHit(k.key), 2) << k.key;
        EXPECT_EQ(KeyHit(k.key), 0) << k.key; // the query cleared it
        EXPECT_EQ(KeyDown(k.key), 1) << k.key;
        SendKey(k.keysym, false);
        EndFrame();
        EXPECT_EQ(KeyDown(k.key), 0) << k.key;
    }
}

// The window that takes the keyboard gets the releases of the keys held meanwhile.
TEST(Input, KeysHeldAreUpOnceTheWindowLosesTheKeyboard) {
    ASSERT_TRUE(OpenDisplay()) << DisplayError();
    SendKey(XK_Up, true);
    EndFrame();
    EXPECT_EQ(KeyDown(KEY_UP), 1);
    SDL_Event lost = {};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    lost.window.windowID = SDL_GetWindowID(DisplayWindow());
    Push(lost);
    EndFrame();
    EXPECT_EQ(KeyDown(KEY_UP), 0);
    EXPECT_EQ(KeyHit(KEY_UP), 1);
}

// A display's window leaves its last events behind as it closes (hidden, focus lost); they are
// not the next display's, whose keys stay held and which is not asked to close.
TEST(Input, TheEventsOfAnEarlierDisplaysWindowAreNotTheNewOnes) {
    ASSERT_TRUE(OpenDisplay()) << DisplayError();
    const Uint32 earlier = SDL_GetWindowID(DisplayWindow());
    EndGraphics();
    ASSERT_TRUE(OpenDisplay()) << DisplayError();
    SendKey(XK_Up, true);
    EndFrame();
    EXPECT_EQ(KeyDown(KEY_UP), 1);
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = earlier;
    for (Uint8 event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_CLOSE}) {
        e.window.event = event;
        Push(e);
    }
    EndFrame();
    EXPECT_EQ(KeyDown(KEY_UP), 1);
    EXPECT_EQ(CloseRequest(), 0);
    SendKey(XK_Up, false);
}

TEST(Input, MouseButtonsPositionAndCloseRequests) {
    ASSERT_TRUE(OpenDisplay()) << DisplayError();
    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 12, e.button.y = 34;
    Push(e);
    EndFrame();
    EXPECT_EQ(MouseDown(2), 1);
    EXPECT_EQ(MouseDown(1), 0);
    // Held, the pointer reports outside the window as well.
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = -15, motion.motion.y = 900;
    Push(motion);
    EndFrame();
    EXPECT_EQ(MouseX(), -15);
    EXPECT_EQ(MouseY(), 900);
    e.type = SDL_MOUSEBUTTONUP;
    Push(e);
    EndFrame();
    EXPECT_EQ(MouseDown(2), 0);

    MoveMouse(256, 288); // seen before any motion event comes
    EXPECT_EQ(MouseX(), 256);
    EXPECT_EQ(MouseY(), 288);

    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    Push(quit);
    EndFrame();
    EXPECT_EQ(CloseRequest(), 1);
    EXPECT_EQ(CloseRequest(), 0);
    SDL_Event close = {};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(DisplayWindow());
    Push(close);
    EndFrame();
    EXPECT_EQ(CloseRequest(), 1);
    EXPECT_EQ(CloseRequest(), 0);
}

// The program's frames, as RunProgram runs them: the end tests, the frame's body, the flip.
using InputFrames = GlTest;

int handlings = 0;
void CountHandling() {
    ++handlings;
}

TEST_F(InputFrames, TheEventsAreHandledOnceAFrame) {
    const MousePoint start = MouseStartPoint(GraphicsWidth(), GraphicsHeight());
    MoveMouse(start.x, start.y);
    Scene scene = BuildScene();
    GravityState state;
    SetInputEventSource({CountHandling, nullptr});
    handlings = 0;
    constexpr int kFrames = 4;
    for (int frame = 0; frame < kFrames; ++frame) {
        if (CloseRequest() || KeyHit(KEY_ESCAPE)) ADD_FAILURE() << "no end was asked for";
        FrameBody(scene, state);
        Flip(0);
    }
    EXPECT_EQ(handlings, kFrames);
}

// What comes during a frame leaves the rest of it as it began, and the next frame's end tests
// see it.
TEST_F(InputFrames, AFrameReadsOneStateAndTheNextOneWhatCameDuringIt) {
    EndFrame();
    EXPECT_EQ(CloseRequest(), 0);
    EXPECT_EQ(KeyHit(KEY_ESCAPE), 0);
    SendKey(XK_Escape, true);
    SDL_Event close = {};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(DisplayWindow());
    Push(close);
    EXPECT_EQ(KeyDown(KEY_ESCAPE), 0);
    EXPECT_EQ(KeyHit(KEY_ESCAPE), 0);
    EXPECT_EQ(CloseRequest(), 0);
    EndFrame();
    EXPECT_EQ(CloseRequest(), 1);
    EXPECT_EQ(KeyHit(KEY_ESCAPE), 1);
    EXPECT_EQ(KeyDown(KEY_ESCAPE), 1);
    SendKey(XK_Escape, false);
    EndFrame();
    EXPECT_EQ(KeyDown(KEY_ESCAPE), 0);
}

} // namespace
