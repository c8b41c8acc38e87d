#include "end_program.h"

#include "system.h"

#include <cstdio>

void EndProgram() {
    EndProcess(0);
}

void EndProgramOnError(const char* reason) {
    std::fputs(ErrorLine(reason).c_str(), stderr);
    EndProcess(1);
}
