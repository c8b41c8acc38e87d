/*
 * Names the application and starts the platform, then hands control to the run sequence.
 */
#include "end_program.h"
#include "run_sequence.h"
#include "startup.h"
#include "system.h"

int main(int, char** argv) {
    AppName("gravity-demo");
    if (!StartPlatform(argv[0])) EndProgramOnError(PlatformError());
    RunProgram();
}
