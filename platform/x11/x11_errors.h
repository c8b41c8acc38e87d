#pragma once

// X's error handling for the whole process (the platform's start-up puts it in): a lost
// connection to the X server ends the process at once with one line on stderr, since Xlib cannot
// go on; a failed request is not worth dying for and is ignored (the call fails, the next frame
// or event goes on). XErrorTrap (x_error_trap.h) counts the errors of chosen requests.
void StartX11ErrorHandling();
