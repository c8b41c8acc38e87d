#pragma once

// Shared by the GL tests: one real display (an SDL window with Mesa's OpenGL on the test X
// server), an empty scene for every test, and pixels read back from the back buffer in 2D
// coordinates (origin top-left).

#include "display_window.h"
#include "draw2d.h"
#include "entity.h"
#include "graphics3d.h"
#include "graphics_target.h"
#include "platform_reset.h"
#include "window_fit.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace gltest {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline constexpr Rgb kBlack{0, 0, 0};

// Opens a window of this size unless one is open already.
inline bool OpenDisplay(int width = 640, int height = 480) {
    if (DisplayOpen() && GraphicsWidth() == width && GraphicsHeight() == height) return true;
    return TGlobal::Graphics3D(width, height, 0, 2, 60, -1);
}

// w x h pixels of the frame being drawn from (x, y) down and right, row by row from the top.
inline std::vector<Rgb> ReadPixels(int x, int y, int w, int h) {
    std::vector<unsigned char> raw(size_t(w) * size_t(h) * 4);
    glReadBuffer(FrameReadBuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, GraphicsHeight() - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    std::vector<Rgb> pixels(size_t(w) * size_t(h));
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const unsigned char* p = &raw[(size_t(h - 1 - row) * size_t(w) + size_t(col)) * 4];
            pixels[size_t(row) * size_t(w) + size_t(col)] = {p[0], p[1], p[2]};
        }
    return pixels;
}

inline Rgb ReadPixel(int x, int y) {
    return ReadPixels(x, y, 1, 1)[0];
}

// Heap allocations (operator new) made by this process so far.
long AllocationCount();

// Every test starts from the platform's start (an empty scene, white 2D colour, no input) with a
// display of its own open and current.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPlatform();
        ASSERT_TRUE(OpenDisplay()) << DisplayError();
    }
};

} // namespace gltest
