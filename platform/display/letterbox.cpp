/*
 * Computes in 64-bit integers where a frame lands in a window and maps one axis of a position
 * between the two; both mappings rest on a division that rounds down below zero too.
 */
#include "letterbox.h"

#include <algorithm>

namespace {

long long FloorDiv(long long a, long long b) {
    // C++ division truncates towards zero, so one is taken off when a remainder is left and the
    // signs differ: -1 / 4 gives 0 - 1 = -1.
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

} // namespace

WindowFit FitFrame(int frameWidth, int frameHeight, int windowWidth, int windowHeight) {
    if (frameWidth <= 0 || frameHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return {};
    const long long fw = frameWidth, fh = frameHeight, ww = windowWidth, wh = windowHeight;
    WindowFit fit;
    if (ww * fh <= wh * fw) { // the window is narrower: bars above and below
        fit.width = windowWidth;
        // Rounded to the nearest pixel: 640 x 480 in a 1000 x 1000 window gives 960640 / 1280 =
        // 750, with y = 125.
        fit.height = int((2 * ww * fh + fw) / (2 * fw));
    } else {
        fit.height = windowHeight;
        fit.width = int((2 * wh * fw + fh) / (2 * fh));
    }
    fit.x = (windowWidth - fit.width) / 2;
    fit.y = (windowHeight - fit.height) / 2;
    return fit;
}

int WindowToFrame(int windowPosition, int fitStart, int fitSpan, int frameSize, bool outside) {
    // The frame pixel under the window pixel's centre.
    const long long d = windowPosition - fitStart;
    const long long p = FloorDiv((2 * d + 1) * frameSize, 2LL * fitSpan);
    if (outside) return int(p);
    return int(std::clamp(p, 0LL, frameSize - 1LL));
}

int FrameToWindow(int framePosition, int fitStart, int fitSpan, int frameSize) {
    // The first d with (2d + 1) * frameSize >= 2 * fitSpan * framePosition.
    const long long n = 2LL * fitSpan * framePosition - frameSize;
    return fitStart + int(-FloorDiv(-n, 2LL * frameSize));
}
