#pragma once

// Closes the 3D display if one is open (the monitors get their configuration back), then ends
// the process with status 0: the run sequence's way out of the dialog and of the frame loop.
[[noreturn]] void EndProgram();

// For what leaves nothing to show (no X display, no OpenGL window): prints the one line
// "gravity-demo: reason" to stderr, closes any display and ends with status 1.
[[noreturn]] void EndProgramOnError(const char* reason);
