#include "run_sequence.h"
#include "system.h"

int main(int, char** argv) {
    StartPlatform(argv[0]);
    AppName("gravity-demo");
    RunProgram();
}
