#pragma once

// The display the 3D view opens with, as chosen in the settings dialog.
struct DisplayChoice {
    int width = 0; // 0 by 0: a window as large as the work area holds (nothing was selected)
    int height = 0;
    int fullscreen = 0; // 1 Fullscreen, 0 Windowed
};
