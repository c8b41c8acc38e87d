#pragma once

// One call that puts every module's state back to its start, for tests that run one after
// another in a process. Each module keeps its mutable state in one struct of its own and, as
// that struct is made at static initialisation, adds the step that returns it to how it was
// made: ResetPlatform then reaches exactly the modules a program links, with or without a
// display. A step puts back its own module alone, so the steps run in no set order: the display's
// closes its window, and the GL objects other modules made in that context go with it.
// What the start-up did for the process stays as it is: the working directory, the signal
// handling, the program's name and the connections to the X display.

using ResetStep = void (*)();

// For a module's state: `const bool added = AddResetStep(ResetThat);` beside it. Always true.
bool AddResetStep(ResetStep step);

// For tests: every step added, as each test fixture starts.
void ResetPlatform();
