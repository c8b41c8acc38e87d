#include "end_program.h"

#include "graphics3d.h"
#include "system.h"

#include <cstdio>

void EndProgram() {
    EndGraphics();
    EndProcess(0);
}

void EndProgramOnError(const char* reason) {
    std::fputs(ErrorLine(reason).c_str(), stderr);
    EndGraphics();
    EndProcess(1);
}
