// The flip's pacing on a fake clock: time moves only when a frame is drawn, a swap blocks or
// the pacing sleeps, so every figure is exact and nothing depends on the machine's load.
#include "frame_pacing.h"

#include "graphics_target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPeriod = 1.0 / 60;
constexpr double kDrawing = 0.002; // what drawing a frame takes

// How the fake driver's synced swap behaves.
enum class Swaps {
    AtOnce,       // back at once: a hidden window, a driver that ignores the swap interval
    AtTheRetrace, // back at the next retrace, as a driver that waits for it
};

struct FakeDisplay {
    double now = 100;
    Swaps swaps = Swaps::AtTheRetrace;
    double retracePhase = 0; // the retraces come at retracePhase + k retrace periods
    double retracePeriod = kPeriod;
    double returnJitter = 0; // every other waiting swap comes back this much after its retrace
    std::vector<double> sleeps;
    std::vector<double> frameEnds; // when each flip returned
    int finishes = 0;
    int finishesBeforeSwap = 0; // at the last swap
    int swapCount = 0;
    bool intervalOff = false; // a synced swap that the display would have made with interval 0
};
FakeDisplay fake;

double FakeNow() {
    return fake.now;
}

void FakeSleepUntil(double seconds) {
    fake.sleeps.push_back(seconds - fake.now);
    if (seconds > fake.now) fake.now = seconds;
}

void FakeFinish() {
    ++fake.finishes;
}

void FakeSwap(TGraphics* g) {
    ++fake.swapCount;
    fake.finishesBeforeSwap = fake.finishes;
    // The display's swap asks for interval 1 when both hold, else for 0.
    if (g->sync && !g->vsync) fake.intervalOff = true;
    if (g->sync && g->vsync && fake.swaps == Swaps::AtTheRetrace) {
        const double k = std::floor((fake.now - fake.retracePhase) / fake.retracePeriod) + 1;
        fake.now = fake.retracePhase + k * fake.retracePeriod +
                   (fake.swapCount % 2 ? fake.returnJitter : 0);
    }
}

constexpr FlipClock kFakeClock = {FakeNow, FakeSleepUntil, FakeFinish};

class Pacing : public testing::Test {
protected:
    void SetUp() override {
        target.refreshHz = 60;
        target.vsync = true; // the driver accepted the swap interval
        target.swap = FakeSwap;
        Restart();
    }
    // A fresh clock and a target that has not flipped yet, for each case of a table.
    void Restart() {
        fake = FakeDisplay{};
        target.lastFlipSeconds = -1;
    }

    // Draws and flips frames; the drawing of each takes `drawing` seconds.
    void Frames(int count, int sync = 1, double drawing = kDrawing) {
        for (int i = 0; i < count; ++i) {
            fake.now += drawing;
            PacedFlip(&target, sync, kFakeClock);
            fake.frameEnds.push_back(fake.now);
        }
    }

    // The time between the ends of frames `from` - 1 and `from`, and so on to the last.
    std::vector<double> IntervalsFrom(size_t from) const {
        std::vector<double> intervals;
        for (size_t i = from; i < fake.frameEnds.size(); ++i)
            intervals.push_back(fake.frameEnds[i] - fake.frameEnds[i - 1]);
        return intervals;
    }

    static void ExpectAll(const std::vector<double>& values, double expected, const char* what) {
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], expected, 1e-9) << what << " " << i;
    }

    TGraphics target;
};

TEST_F(Pacing, ASwapThatWaitsForTheRetraceGetsNoSleep) {
    struct Case {
        const char* name;
        double retracePhase, drawing, returnJitter;
    } cases[] = {
        {"quick frames", 0, kDrawing, 0},
        {"quick frames, retraces at another phase", 0.004, kDrawing, 0},
        {"quick frames, a swap back late now and then", 0.015, kDrawing, 0.001},
        // The swap waits only a few milliseconds, and its return wobbles with the scheduler.
        {"long frames", 0.003, 0.013, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        fake.retracePhase = c.retracePhase;
        fake.returnJitter = c.returnJitter;
        Frames(120, 1, c.drawing);
        EXPECT_TRUE(fake.sleeps.empty());
        if (c.returnJitter == 0) ExpectAll(IntervalsFrom(1), kPeriod, "interval");
        EXPECT_FALSE(fake.intervalOff);
        EXPECT_EQ(fake.finishes, 0) << "the driver's own wait needs no glFinish";
    }
}

TEST_F(Pacing, AnEarlySwapSleepsOnlyUntilThePeriodsEnd) {
    // However long the drawing takes, short of the period: a swap back at once is early.
    for (double drawing : {kDrawing, 0.008, 0.012}) {
        SCOPED_TRACE(drawing);
        Restart();
        fake.swaps = Swaps::AtOnce;
        Frames(120, 1, drawing);
        // The first frame has none before it; every later one sleeps out the rest of its period.
        ASSERT_EQ(fake.sleeps.size(), 119u);
        ExpectAll(fake.sleeps, kPeriod - drawing, "sleep");
        ExpectAll(IntervalsFrom(1), kPeriod, "interval");
        EXPECT_TRUE(target.vsync);
        EXPECT_FALSE(fake.intervalOff);
    }
}

TEST_F(Pacing, SyncIsKeptThroughAStretchOfEarlySwaps) {
    struct Case {
        const char* name;
        double retracePhase; // relative to the end of the last early frame
        size_t sleepsAfter;  // sleeps once the swaps wait again
    } cases[] = {
        // The first swap waits most of a period: the retrace paces from there on.
        {"retrace late in the period", 0.012, 0},
        // The swap after our sleep waits only a moment, which cannot be told from an early
        // swap: the sleeps go on, and frames still come one a period.
        {"retrace just after the sleep", 0.003, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        fake.swaps = Swaps::AtOnce;
        Frames(1000);
        EXPECT_TRUE(target.vsync);
        const size_t early = fake.sleeps.size();
        fake.swaps = Swaps::AtTheRetrace;
        fake.retracePhase = fake.frameEnds.back() + c.retracePhase;
        Frames(100);
        EXPECT_EQ(fake.sleeps.size() - early, c.sleepsAfter);
        ExpectAll(IntervalsFrom(1002), kPeriod, "interval once the swaps wait");
        EXPECT_TRUE(target.vsync);
        EXPECT_FALSE(fake.intervalOff) << "a synced swap with the swap interval 0";
    }
}

TEST_F(Pacing, AStallIsNotMadeUpByABurstOfFrames) {
    struct Case {
        const char* name;
        bool vsync;
        double stall; // how long the late frame takes to draw
    } cases[] = {
        {"early swaps, six periods", true, 0.1},
        {"early swaps, one and a half periods", true, 1.5 * kPeriod},
        {"the driver refused the interval, six periods", false, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        target.vsync = c.vsync;
        fake.swaps = Swaps::AtOnce;
        Frames(10);
        Frames(1, 1, c.stall);
        Frames(10);
        ExpectAll(IntervalsFrom(11), kPeriod, "interval after the stall");
    }
}

// A fullscreen view that the user left shows at the desktop's mode, minimised, and switches
// back to its own on return, which takes a while: the frames after the return come one a
// period, with no burst to make up for the time away.
TEST_F(Pacing, AReturnFromTheDesktopsModeIsNotMadeUpByABurst) {
    struct Case {
        const char* name;
        Swaps away;
        double awayRetracePeriod;
    } cases[] = {
        {"minimised: swaps back at once", Swaps::AtOnce, kPeriod},
        {"the desktop's mode at 50 Hz", Swaps::AtTheRetrace, 1.0 / 50},
        {"the desktop's mode at 75 Hz", Swaps::AtTheRetrace, 1.0 / 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Frames(20);
        fake.swaps = c.away;
        fake.retracePeriod = c.awayRetracePeriod;
        Frames(100);
        fake.swaps = Swaps::AtTheRetrace;
        fake.retracePeriod = kPeriod;
        Frames(1, 1, 0.5); // the switch back, waiting for the watcher
        Frames(20);
        ExpectAll(IntervalsFrom(122), kPeriod, "interval after the return");
    }
}

TEST_F(Pacing, ARefusedIntervalIsPacedAtTheRefreshRate) {
    struct Case {
        int refreshHz;
        double period;
    } cases[] = {{60, 1.0 / 60}, {75, 1.0 / 75}, {0, 1.0 / 60}}; // 0: unknown
    target.vsync = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refreshHz);
        Restart();
        target.refreshHz = c.refreshHz;
        Frames(60);
        ExpectAll(IntervalsFrom(1), c.period, "interval");
        ExpectAll(fake.sleeps, c.period - kDrawing, "sleep");
        // Drawn to the end before the sleep, so the swap after it only shows the frame.
        EXPECT_EQ(fake.finishes, 60);
        EXPECT_EQ(fake.finishesBeforeSwap, 60);
    }
}

TEST_F(Pacing, UnsyncedFlipsOnlySwap) {
    for (bool vsync : {true, false}) {
        Restart();
        target.vsync = vsync;
        fake.swaps = Swaps::AtOnce;
        Frames(30, 0);
        EXPECT_TRUE(fake.sleeps.empty());
        EXPECT_EQ(fake.swapCount, 30);
        EXPECT_EQ(target.sync, 0);
        EXPECT_EQ(target.vsync, vsync);
    }
}

} // namespace
