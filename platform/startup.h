#pragma once

// The platform's start-up: each module started once, in one fixed order, before the program's
// dialog. The program gives its name (AppName) first: the windows' class and every error line
// are made from it. It opens no window and no X connection itself: the GUI toolkit connects
// when the dialog opens, and SDL's video starts once the dialog's first picture is on the
// screen, or with the 3D display should that come first.
void StartPlatform(const char* argv0);
