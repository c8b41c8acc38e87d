// The pacing's clock on Windows: a sleep until a time returns at that time or later, never
// sooner, at the waits a frame's pacing asks for. Run under Wine by tests/windows/wine_tests.py;
// prints the first wait that came back early and fails, else prints nothing.

#include "os.h"

#include <cstdio>

int main() {
    const double kWaits[] = {0.0005, 0.001, 0.004, 0.0167, 0.033, 0.1};
    for (double wait : kWaits) {
        for (int round = 0; round < 3; ++round) {
            const double due = MonotonicSeconds() + wait;
            SleepUntil(due);
            const double woke = MonotonicSeconds();
            if (woke < due) {
                std::printf("a sleep of %.1f ms came back %.3f ms early\n", wait * 1000,
                            (due - woke) * 1000);
                return 1;
            }
        }
    }
    return 0;
}
