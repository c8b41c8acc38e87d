/*
 * Both ways out end the platform before the process, whose status differs.
 */
#include "end_program.h"

#include "startup.h"
#include "system.h"

void EndProgram() {
    EndPlatform();
    EndProcess(0);
}

void EndProgramOnError(const char* reason) {
    ShowError(reason);
    EndPlatform();
    EndProcess(1);
}
