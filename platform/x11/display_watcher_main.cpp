// gravity-watch: started by the program with its end of a socket as stdin (display_watcher.h).
#include "display_watcher.h"

int main() {
    return RunDisplayWatcher(0);
}
