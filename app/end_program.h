#pragma once

// Closes the 3D display if one is open (the monitors get their configuration back), then ends
// the process with status 0: the dialog's way out and the frame loop's.
[[noreturn]] void EndProgram();
