#pragma once

// The platform's start and end, each one sequence: every module starts in StartPlatform and ends
// in EndPlatform, in the order written there, and none starts itself. The program gives its name
// (AppName) first: the windows' class and every error line are made from it.

// When SDL's video starts. It takes tens of milliseconds (an input method, more X connections, a
// D-Bus launch), so the program starts it once the dialog's first picture is on the screen and
// the event wait would sleep, or when the dialog's window goes before that; a program without
// the dialog (the tests, the benches) starts it at once.
enum class VideoStart { AfterFirstPicture, Now };

// Starts the runtime, the GUI toolkit with its connection to the X display, the input, and
// SDL's video when `video` says. False, with the reason in PlatformError(), when there is no X
// display: the program ends then; the modules that need none still work.
bool StartPlatform(const char* argv0, VideoStart video = VideoStart::AfterFirstPicture);
const char* PlatformError();

// StartPlatform's steps in the other order: closes the 3D display, if one is open (the monitors
// get their configuration back and the watcher is told), ends SDL's video and the input's
// hooks. The toolkit's connection closes with the process.
void EndPlatform();
