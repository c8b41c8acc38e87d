#pragma once

// Ends the platform (EndPlatform: the 3D display closes if one is open, the monitors get their
// configuration back), then the process with status 0: the run sequence's way out of the dialog
// and of the frame loop.
[[noreturn]] void EndProgram();

// For what leaves nothing to show (no X display, no OpenGL window): prints the one line
// "gravity-demo: reason" to stderr, ends the platform and the process with status 1.
[[noreturn]] void EndProgramOnError(const char* reason);
