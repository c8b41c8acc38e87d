// The main of the tests that run the platform in their own process: it starts as the program
// starts it, SDL's video at once since no dialog comes first.
#include "startup.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    StartPlatform(argv[0], VideoStart::Now); // without an X display, the tests that need one fail
    return RUN_ALL_TESTS();
}
