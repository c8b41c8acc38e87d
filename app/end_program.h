#pragma once

// Closes the 3D display if one is open, then ends the process with status 0.
[[noreturn]] void EndProgram();
