// A display whose window gets another size than asked, as a compositor that emulates display
// modes or a window manager gives it: the window must show the whole picture, scaled with its
// aspect kept, and the pointer must cover the display's range from the window's corners. The
// window is resized through the X server and its pixels are read back from the X server.
#include "gl_fixture.h"

#include "camera.h"
#include "flip.h"
#include "gravity.h"
#include "input.h"
#include "letterbox.h"
#include "readout.h"
#include "scene.h"
#include "texture.h"
#include "window_fit.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

using namespace gltest;

namespace {

constexpr int kWidth = 640, kHeight = 480; // the display as asked
constexpr Rgb kYellow{255, 255, 0};

bool WaitFor(const std::function<bool()>& condition, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

SDL_SysWMinfo X11Info() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_GetWindowWMInfo(DisplayWindow(), &info);
    return info;
}

// Whether the pointer is at (x, y) in display pixels once the events that came meanwhile are
// handled, as at a frame's end.
bool MouseAt(int x, int y) {
    PollSystemEvents();
    return MouseX() == x && MouseY() == y;
}

// Resizes the window through the window manager, as it might do itself, and waits until SDL
// has seen the new size.
bool ResizeWindow(int width, int height) {
    SDL_SetWindowSize(DisplayWindow(), width, height);
    return WaitFor([&] {
        PollSystemEvents();
        int w = 0, h = 0;
        SDL_GetWindowSize(DisplayWindow(), &w, &h);
        return w == width && h == height;
    });
}

struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// What the X server shows in the window.
Picture WindowPixels() {
    SDL_SysWMinfo info = X11Info();
    ::Display* display = info.info.x11.display;
    ::Window window = info.info.x11.window;
    XSync(display, False);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    Picture picture{attributes.width, attributes.height, {}};
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image) return {};
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask >> shift & 1))
            ++shift;
        return int((pixel & mask) >> shift);
    };
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            picture.pixels.push_back({channel(p, image->red_mask), channel(p, image->green_mask),
                                      channel(p, image->blue_mask)});
        }
    XDestroyImage(image);
    return picture;
}

// The frame at the display's size, scaled into the fit as OpenGL's linear filter does (texel
// centres, edges clamped), black around it.
Picture Scaled(const Picture& frame, const WindowFit& fit, int width, int height) {
    Picture out{width, height, std::vector<Rgb>(size_t(width) * size_t(height), kBlack)};
    auto sample = [](int i, int span, int size, int* i0, int* i1, double* t) {
        double s = (i + 0.5) * size / span - 0.5;
        double f = std::floor(s);
        *t = s - f;
        *i0 = std::clamp(int(f), 0, size - 1);
        *i1 = std::clamp(int(f) + 1, 0, size - 1);
    };
    for (int y = 0; y < fit.height; ++y) {
        int y0, y1;
        double ty;
        sample(y, fit.height, frame.height, &y0, &y1, &ty);
        for (int x = 0; x < fit.width; ++x) {
            int x0, x1;
            double tx;
            sample(x, fit.width, frame.width, &x0, &x1, &tx);
            auto mix = [&](int Rgb::*c) {
                double top = frame.At(x0, y0).*c * (1 - tx) + frame.At(x1, y0).*c * tx;
                double bottom = frame.At(x0, y1).*c * (1 - tx) + frame.At(x1, y1).*c * tx;
                return int(std::lround(top * (1 - ty) + bottom * ty));
            };
            out.pixels[size_t(fit.y + y) * size_t(width) + size_t(fit.x + x)] = {
                mix(&Rgb::r), mix(&Rgb::g), mix(&Rgb::b)};
        }
    }
    return out;
}

// Pixels that differ by more than the filter's rounding in some channel.
int Differing(const Picture& a, const Picture& b, int tolerance) {
    if (a.width != b.width || a.height != b.height) return -1;
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const Rgb &p = a.pixels[i], &q = b.pixels[i];
        count += std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                 std::abs(p.b - q.b) > tolerance;
    }
    return count;
}

// What two bilinear filters differ by: the X server's (pixman) weighs with 7 bits, OpenGL's
// (llvmpipe) with 8, and each rounds its sum, so where neighbours differ by the whole range
// they land up to 5 levels apart (seen: 4-5). The model above is OpenGL's, within 2.
constexpr int kModelTolerance = 2, kFilterTolerance = 6;

int ScalingTolerance() {
    return WindowFitScaling() == FrameScaling::kGLBlit ? kModelTolerance : kFilterTolerance;
}

bool IsGridBlue(Rgb p) {
    return p.r < 8 && p.g < 8 && p.b >= 8;
}

struct FitCase {
    int windowWidth, windowHeight;
    bool resizedBeforeTheScene; // the grid's tile is copied in the offscreen frame
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.windowWidth << "x" << c.windowHeight
         << (c.resizedBeforeTheScene ? " before the scene" : " after the scene");
}

class WindowFitTest : public GlTest, public ::testing::WithParamInterface<FitCase> {
protected:
    void BuildTheScene() {
        scene = BuildScene();
        const MousePoint start = MouseStartPoint(kWidth, kHeight);
        MoveMouse(start.x, start.y);
        CameraStep(scene.camera, scene.cameraPivot, scene.star);
    }
    // One frame of the program's picture, the same each time: no gravity step.
    Picture DrawFrame() {
        TGlobal::RenderWorld();
        ReadoutStep(state);
        return {kWidth, kHeight, ReadPixels(0, 0, kWidth, kHeight)};
    }
    // Draws and flips until the window shows the frame scaled into its fit: a window just
    // resized can show one frame clipped to its old size.
    bool ShowsFrameScaled(const WindowFit& fit, int width, int height, Picture* frame,
                          Picture* shown, int* differing) {
        return WaitFor([&] {
            *frame = DrawFrame();
            Flip(0);
            *shown = WindowPixels();
            *differing = Differing(*shown, Scaled(*frame, fit, width, height), ScalingTolerance());
            return *differing == 0;
        });
    }

    Scene scene;
    GravityState state;
};

TEST_P(WindowFitTest, TheWindowShowsTheWholePictureScaledAndThePointerCoversTheRange) {
    const FitCase& c = GetParam();
    if (!c.resizedBeforeTheScene) BuildTheScene();
    ASSERT_TRUE(ResizeWindow(c.windowWidth, c.windowHeight));
    Flip(0); // the display sees the window's new size at a flip
    ASSERT_TRUE(FrameOffscreen());
    if (c.resizedBeforeTheScene) BuildTheScene();
    EXPECT_EQ(GraphicsWidth(), kWidth);
    EXPECT_EQ(GraphicsHeight(), kHeight);

    const WindowFit fit = FitFrame(kWidth, kHeight, c.windowWidth, c.windowHeight);
    Picture frame, shown;
    int differing = -1;
    EXPECT_TRUE(ShowsFrameScaled(fit, c.windowWidth, c.windowHeight, &frame, &shown, &differing))
        << differing << " pixels differ from the frame scaled into " << fit.x << "," << fit.y << " "
        << fit.width << "x" << fit.height;

    // The frame itself is the program's: the grid's tile made it, the star is in its centre.
    EXPECT_EQ(frame.At(kWidth / 2, kHeight / 2), kYellow);
    int blue = 0, lines = 0;
    for (const Rgb& p : frame.pixels) {
        blue += IsGridBlue(p);
        lines += IsGridBlue(p) && p.b >= 40;
    }
    EXPECT_GT(blue, kWidth * kHeight / 4) << "the grid plane is missing";
    EXPECT_GT(lines, 1000) << "the grid's tile has no border lines";
    // And in the window: the star in its centre, each readout line's white at its scaled place.
    EXPECT_EQ(shown.At(c.windowWidth / 2, c.windowHeight / 2), kYellow);
    const double scale = double(fit.width) / kWidth;
    for (int line = 0; line < kReadoutLines; ++line) {
        int white = 0;
        for (int y = int(line * 15 * scale); y < int((line * 15 + 16) * scale); ++y)
            for (int x = 0; x < int(8 * 16 * scale); ++x) {
                Rgb p = shown.At(fit.x + x, fit.y + y);
                white += p.r > 160 && p.g > 160 && p.b > 160;
            }
        EXPECT_GT(white, int(20 * scale * scale)) << "readout line " << line;
    }

    // The pointer: the window's corners are the range's ends, its middle the display's middle.
    SDL_SysWMinfo info = X11Info();
    auto pointerAt = [&](int windowX, int windowY, int x, int y) {
        XWarpPointer(info.info.x11.display, None, info.info.x11.window, 0, 0, 0, 0, windowX,
                     windowY);
        XSync(info.info.x11.display, False);
        EXPECT_TRUE(WaitFor([&] { return MouseAt(x, y); }, 2))
            << "window " << windowX << "," << windowY << " gave " << MouseX() << "," << MouseY()
            << ", not " << x << "," << y;
    };
    pointerAt(c.windowWidth - 1, c.windowHeight - 1, kWidth - 1, kHeight - 1);
    pointerAt(0, 0, 0, 0);
    pointerAt(c.windowWidth / 2, c.windowHeight / 2, kWidth / 2, kHeight / 2);
    pointerAt(c.windowWidth - 1, 0, kWidth - 1, 0);

    // Moving the mouse in display pixels puts the pointer on that pixel of the picture.
    MoveMouse(256, 288);
    XSync(info.info.x11.display, False);
    ::Window root, child;
    int rootX, rootY, windowX, windowY;
    unsigned mask;
    XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY,
                  &windowX, &windowY, &mask);
    EXPECT_EQ(WindowToFrame(windowX, fit.x, fit.width, kWidth, false), 256) << windowX;
    EXPECT_EQ(WindowToFrame(windowY, fit.y, fit.height, kHeight, false), 288) << windowY;
    EXPECT_TRUE(WaitFor([] { return MouseAt(256, 288); }, 2)) << MouseX() << "," << MouseY();
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowFitTest,
                         ::testing::Values(FitCase{960, 720, true},    // larger, same aspect
                                           FitCase{960, 720, false},   // the same, resized later
                                           FitCase{1000, 600, true},   // bars left and right
                                           FitCase{480, 400, false})); // smaller, bars above

TEST_F(WindowFitTest, BackAtTheAskedSizeFramesGoStraightToTheWindowAgain) {
    BuildTheScene();
    ASSERT_TRUE(ResizeWindow(960, 720));
    Flip(0);
    ASSERT_TRUE(FrameOffscreen());
    ASSERT_TRUE(ResizeWindow(kWidth, kHeight));
    Flip(0);
    EXPECT_FALSE(FrameOffscreen());
    Picture frame, shown;
    int differing = -1;
    EXPECT_TRUE(
        ShowsFrameScaled({0, 0, kWidth, kHeight}, kWidth, kHeight, &frame, &shown, &differing))
        << differing << " pixels differ";
    // Not scaled at all: the same pixels.
    EXPECT_EQ(Differing(shown, frame, 0), 0);
}

} // namespace

// The X server scales the frame where the renderer is software (Mesa's, as here); the picture
// must be OpenGL's blit's within what two bilinear filters differ by, bars included. Each case
// shows the same frame both ways, in displays opened one after the other.
namespace {

// Servers started without an extension (run-with-x.sh --without) say which; one reached through
// TCP (--tcp) shares no memory with us, as a remote one.
FrameScaling ExpectedScaling() {
    const char* without = std::getenv("GD_XSERVER_WITHOUT");
    const std::string missing = without ? without : "";
    const char* tcp = std::getenv("GD_XSERVER_TCP");
    if (missing == "RENDER") return FrameScaling::kGLBlit;
    if (missing == "MIT-SHM" || (tcp && std::string(tcp) == "1")) return FrameScaling::kServerSent;
    return FrameScaling::kServerShared;
}

const char* ScalingName(FrameScaling s) {
    return s == FrameScaling::kGLBlit         ? "OpenGL's blit"
           : s == FrameScaling::kServerShared ? "the X server, shared memory"
                                              : "the X server, pixels sent";
}

struct ScalingCase {
    int displayWidth, displayHeight, windowWidth, windowHeight;
};

void PrintTo(const ScalingCase& c, std::ostream* out) {
    *out << c.displayWidth << "x" << c.displayHeight << " in " << c.windowWidth << "x"
         << c.windowHeight;
}

class ServerScalingTest : public ::testing::TestWithParam<ScalingCase> {
protected:
    // The program's frame in a display of the case's size resized to the case's window, and
    // what the window shows of it; the way it took, and where the pointer maps.
    struct Shown {
        Picture window;
        FrameScaling scaling = FrameScaling::kGLBlit;
        int mouseX = -1, mouseY = -1;
        long allocations = -1; // by three frames after the first
    };
    Shown Show(bool withOpenGL) {
        const ScalingCase& c = GetParam();
        ResetPlatform();
        ScaleWithOpenGL(withOpenGL);
        Shown shown;
        if (!TGlobal::Graphics3D(c.displayWidth, c.displayHeight, 0, 2, 60, -1)) {
            ADD_FAILURE() << DisplayError();
            return shown;
        }
        Scene scene = BuildScene();
        const MousePoint start = MouseStartPoint(c.displayWidth, c.displayHeight);
        MoveMouse(start.x, start.y);
        CameraStep(scene.camera, scene.cameraPivot, scene.star);
        SDL_SetWindowPosition(DisplayWindow(), 0, 0); // all of it on the screen, to be read
        if (!ResizeWindow(c.windowWidth, c.windowHeight)) {
            ADD_FAILURE() << "the window was not resized";
            return shown;
        }
        Flip(0);
        EXPECT_TRUE(FrameOffscreen());
        shown.scaling = WindowFitScaling();
        GravityState state;
        // A window just resized can show one frame clipped to its old size.
        for (int i = 0; i < 3; ++i) {
            TGlobal::RenderWorld();
            ReadoutStep(state);
            Flip(i % 2); // paced and unpaced flips both show it
        }
        shown.window = WindowPixels();
        // A steady frame allocates nothing, scaled either way.
        const long before = AllocationCount();
        for (int i = 0; i < 3; ++i) {
            TGlobal::RenderWorld();
            ReadoutStep(state);
            Flip(i % 2);
        }
        shown.allocations = AllocationCount() - before;
        SDL_SysWMinfo info = X11Info();
        XWarpPointer(info.info.x11.display, None, info.info.x11.window, 0, 0, 0, 0,
                     c.windowWidth / 3, c.windowHeight * 2 / 3);
        XSync(info.info.x11.display, False);
        WaitFor([&] { return !MouseAt(start.x, start.y); }, 2);
        shown.mouseX = MouseX();
        shown.mouseY = MouseY();
        return shown;
    }
    void SetUp() override {
        if (const char* why = std::getenv("GD_WESTON_SKIP")) GTEST_SKIP() << why;
    }
    void TearDown() override { ResetPlatform(); }
};

TEST_P(ServerScalingTest, ShowsOpenGLsPictureWithinTheFiltersDifference) {
    const ScalingCase& c = GetParam();
    const Shown blit = Show(true);
    ASSERT_EQ(blit.scaling, FrameScaling::kGLBlit);
    const Shown server = Show(false);
    EXPECT_EQ(server.scaling, ExpectedScaling())
        << "took " << ScalingName(server.scaling) << " on " << std::getenv("GD_XSERVER");
    ASSERT_EQ(server.window.width, c.windowWidth);
    ASSERT_EQ(server.window.height, c.windowHeight);
    ASSERT_EQ(blit.window.width, c.windowWidth);

    int largest = 0, beyond = 0, lit = 0;
    for (size_t i = 0; i < server.window.pixels.size(); ++i) {
        const Rgb &p = server.window.pixels[i], &q = blit.window.pixels[i];
        const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        largest = std::max(largest, d);
        beyond += d > kFilterTolerance;
        lit += q.r + q.g + q.b > 0;
    }
    std::cout << "largest difference " << largest << " of 255\n";
    EXPECT_EQ(beyond, 0) << "of " << server.window.pixels.size() << " pixels; largest difference "
                         << largest;
    EXPECT_GT(lit, c.windowWidth * c.windowHeight / 3) << "no picture to compare";
    // The bars are black both ways, and the picture reaches them.
    const WindowFit fit = FitFrame(c.displayWidth, c.displayHeight, c.windowWidth, c.windowHeight);
    for (const Picture* p : {&server.window, &blit.window}) {
        int bars = 0, notBlack = 0;
        for (int y = 0; y < c.windowHeight; ++y)
            for (int x = 0; x < c.windowWidth; ++x) {
                const bool inFit =
                    x >= fit.x && x < fit.x + fit.width && y >= fit.y && y < fit.y + fit.height;
                bars += !inFit;
                notBlack += !inFit && !(p->At(x, y) == kBlack);
            }
        EXPECT_EQ(notBlack, 0) << "of " << bars << " bar pixels";
    }
    EXPECT_EQ(server.allocations, 0);
    EXPECT_EQ(blit.allocations, 0);
    EXPECT_EQ(server.mouseX, blit.mouseX);
    EXPECT_EQ(server.mouseY, blit.mouseY);
}

INSTANTIATE_TEST_SUITE_P(Fits, ServerScalingTest,
                         ::testing::Values(ScalingCase{1280, 720, 1600, 900}, // same aspect
                                           ScalingCase{640, 480, 1000, 600},  // bars beside
                                           ScalingCase{640, 480, 480, 400})); // bars above

// A frame the X server takes is drawn with alpha of its own, which the window lacks: copied into
// a texture, it reads as the window's would, alpha 1, whatever alpha was drawn.
TEST(ServerScaling, TheFramesAlphaReadsAsTheWindows) {
    ResetPlatform();
    ASSERT_TRUE(gltest::OpenDisplay(kWidth, kHeight)) << DisplayError();
    for (bool offscreen : {false, true}) {
        if (offscreen) {
            ASSERT_TRUE(ResizeWindow(960, 720));
            Flip(0);
            ASSERT_TRUE(FrameOffscreen());
        }
        glClearColor(0.2f, 0.4f, 0.6f, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        TTexture* texture = TTexture::CreateTexture(16, 16);
        BackBufferToTex(texture);
        std::vector<unsigned char> texels(16 * 16 * 4);
        glBindTexture(GL_TEXTURE_2D, texture->glName);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_NEAR(texels[0], 51, 1) << (offscreen ? "offscreen" : "straight");
        EXPECT_EQ(texels[3], 255) << (offscreen ? "offscreen, " : "straight, ")
                                  << ScalingName(WindowFitScaling());
    }
    ResetPlatform();
}

// The choice by renderer: Mesa's software ones by their names, any other (a GPU's) not.
TEST(ServerScaling, IsForSoftwareRenderersOnly) {
    for (const char* software :
         {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer", "Mesa swrast"})
        EXPECT_TRUE(SoftwareRenderer(software)) << software;
    for (const char* gpu : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
                            "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, "
                            "DRM 3.49, 6.1.0-13-amd64)",
                            "NVIDIA GeForce GTX 1060/PCIe/SSE2", "virgl"})
        EXPECT_FALSE(SoftwareRenderer(gpu)) << gpu;
}

} // namespace
