#include "run_sequence.h"
#include "startup.h"
#include "system.h"

int main(int, char** argv) {
    AppName("gravity-demo");
    StartPlatform(argv[0]);
    RunProgram();
}
