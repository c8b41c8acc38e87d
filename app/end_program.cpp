#include "end_program.h"

#include "graphics3d.h"
#include "system.h"

void EndProgram() {
    EndGraphics();
    EndProcess(0);
}
