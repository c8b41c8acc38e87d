#include "run_sequence.h"
#include "system.h"

int main(int, char** argv) {
    StartPlatform(argv[0]);
    RunProgram();
}
