// Pacing of the flip: frames per second and the spread of frame intervals of an empty frame
// (clear and flip) at 1280 x 720, first with sync, then without.
//   tests/xserver/run-with-x.sh --xorg --wm -- build/bench/flip_bench [frames]
#include "display_window.h"
#include "draw2d.h"
#include "flip.h"
#include "graphics3d.h"
#include "graphics_target.h"
#include "startup.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double Seconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Needs a non-empty vector in ascending order. The index is p times the count, rounded down and
// held to the last element: with 600 values, 0.5 picks index 300, and 1.0 would give 600 and is
// held to 599.
double Percentile(const std::vector<double>& sorted, double p) {
    return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
}

// Each interval runs from the return of one flip to the return of the next, so it holds the
// drawing as well as the wait.
void Run(const char* name, int sync, int frames) {
    auto frame = [sync] {
        Begin2D();
        Cls();
        End2D();
        Flip(sync);
    };
    for (int i = 0; i < 30; ++i)
        frame(); // settle the schedule and the driver

    std::vector<double> intervals;
    // Reserved up front so that no reallocation falls inside a timed interval.
    intervals.reserve(size_t(frames));
    const double wallStart = Seconds(CLOCK_MONOTONIC);
    // Process time covers all threads, including any the GL driver starts.
    const double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    double last = wallStart;
    for (int i = 0; i < frames; ++i) {
        frame();
        const double now = Seconds(CLOCK_MONOTONIC);
        intervals.push_back((now - last) * 1000);
        last = now;
    }
    // The intervals join without gaps, so they add up to this time.
    const double wall = last - wallStart;
    const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;

    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%-8s %8.2f fps  interval ms: median %6.3f  p95 %6.3f  p99 %6.3f  max %6.3f"
                "  cpu/frame %6.3f ms\n",
                name, frames / wall, Percentile(sorted, 0.5), Percentile(sorted, 0.95),
                Percentile(sorted, 0.99), sorted.back(), cpu / frames * 1000);

    if (sync) {
        // At 60 Hz the period is 16.667 ms; a refresh rate of 0 or less falls back to 60.
        const double period =
            1000.0 / (CurrentGraphics()->refreshHz > 0 ? CurrentGraphics()->refreshHz : 60);
        std::vector<double> deviations;
        // Absolute values, so that early and late frames do not cancel out.
        for (double interval : intervals)
            deviations.push_back(std::abs(interval - period));
        std::sort(deviations.begin(), deviations.end());
        std::printf("%-8s deviation from the %.3f ms period: median %6.3f  p99 %6.3f  max %6.3f\n",
                    "", period, Percentile(deviations, 0.5), Percentile(deviations, 0.99),
                    deviations.back());
    }
}

} // namespace

int main(int argc, char** argv) {
    // At least one frame, since Run divides by the count and reads the last sorted interval.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    AppTitle("flip_bench");
    StartPlatform(argv[0], VideoStart::Now);
    if (!TGlobal::Graphics3D(1280, 720, 0, 2, 60, -1)) {
        std::fprintf(stderr, "flip_bench: %s\n", DisplayError());
        return 1;
    }
    // glGetString needs a current context, so this comes after the display is open.
    std::printf("%s, %d Hz, driver sync %s, %d frames\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                CurrentGraphics()->refreshHz, CurrentGraphics()->vsync ? "yes" : "no", frames);
    Run("Flip(1)", 1, frames);
    Run("Flip(0)", 0, frames);
    EndGraphics();
    return 0;
}
