#include "flip.h"
#include "graphics_target.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

int swaps = 0;
int lastSync = -1;

void CountSwap(TGraphics* g) {
    ++swaps;
    lastSync = g->sync;
}

// A driver that really waits for the retrace.
void WaitingSwap(TGraphics* g) {
    const timespec period = {0, 17'000'000};
    nanosleep(&period, nullptr);
    CountSwap(g);
}

TEST(Flip, ADriverWhoseSyncedSwapsReturnAtOnceGetsPacedByTheFlip) {
    TGraphics target;
    target.width = 320, target.height = 200;
    target.refreshHz = 60;
    target.vsync = true; // it said so
    target.swap = CountSwap;
    SetGraphics(&target);
    EXPECT_EQ(GraphicsWidth(), 320);

    swaps = 0;
    for (int i = 0; i < 3; ++i)
        Flip(0); // unsynced flips prove nothing
    EXPECT_EQ(lastSync, 0);
    // The first synced swap has none before it to compare with; eight fast ones follow.
    for (int i = 0; i < 8; ++i)
        Flip(1);
    EXPECT_TRUE(target.vsync);
    Flip(1);
    EXPECT_FALSE(target.vsync);
    EXPECT_EQ(lastSync, 1);
    EXPECT_EQ(swaps, 12);
    Flip(1); // paced from now on, every flip still swaps
    EXPECT_EQ(swaps, 13);
    SetGraphics(nullptr);
}

TEST(Flip, ADriverThatWaitsForTheRetraceIsTrusted) {
    TGraphics target;
    target.refreshHz = 60;
    target.vsync = true;
    target.swap = WaitingSwap;
    SetGraphics(&target);
    for (int i = 0; i < 10; ++i)
        Flip(1);
    EXPECT_TRUE(target.vsync);
    SetGraphics(nullptr);
}

} // namespace
