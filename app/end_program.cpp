/*
 * Both ways out shut the platform down before ending the process; the status differs.
 */
#include "end_program.h"

#include "startup.h"
#include "system.h"

#include <cstdio>

void EndProgram() {
    EndPlatform();
    EndProcess(0);
}

void EndProgramOnError(const char* reason) {
    std::fputs(ErrorLine(reason).c_str(), stderr);
    EndPlatform();
    EndProcess(1);
}
