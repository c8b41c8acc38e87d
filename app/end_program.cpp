#include "end_program.h"

#include "system.h"

void EndProgram() {
    EndProcess(0);
}
