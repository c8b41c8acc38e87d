#include "platform.h"

#include "display_watcher.h"
#include "system.h"

void StartPlatform(const char* argv0) {
    // Forked first, while this is the only thread and nothing is connected or caught yet; it keeps
    // the folder the program was started in.
    StartDisplayWatcher();
    StartSystem(argv0);
}
