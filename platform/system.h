#pragma once

#include <string>

// Start-up: records the executable's full path and folder and makes the folder the working
// directory; starts the display watcher; installs the handling that turns SIGINT, SIGTERM,
// SIGHUP and SIGQUIT into a close request.
void StartPlatform(const char* argv0);
const std::string& AppFile();
const std::string& AppDir();

unsigned MilliSecs(); // milliseconds, wrapping as a 32-bit count

// Set once SIGINT, SIGTERM, SIGHUP or SIGQUIT arrived; a file descriptor that becomes readable then
// too, so an event wait can wake for it.
bool TerminateSignalled();
int TerminateSignalFd();

// Ends the process with this status. It leaves the display alone: the program ends the graphics
// first (EndGraphics), and the display watcher covers every other end.
[[noreturn]] void EndProcess(int status);
