#pragma once

#include <string>

// Start-up: makes the executable's folder the working directory and
// installs the handling that turns SIGINT, SIGTERM, SIGHUP and SIGQUIT into a close request.
void StartPlatform(const char* argv0);

// The program's name, given once at start-up: it begins every error line the platform or the
// program prints, and it is the windows' class (WM_CLASS). "" until given.
void AppName(const char* name);
const char* AppName();
// "name: reason" and a newline, as the program prints a reason to stderr.
std::string ErrorLine(const std::string& reason);

unsigned MilliSecs(); // milliseconds, wrapping as a 32-bit count

// Set once SIGINT, SIGTERM, SIGHUP or SIGQUIT arrived; a file descriptor that becomes readable then
// too, so an event wait can wake for it.
bool TerminateSignalled();
int TerminateSignalFd();

// Ends the process with this status. It leaves the display alone: the program ends the graphics
// first (EndGraphics), and the display watcher covers every other end.
[[noreturn]] void EndProcess(int status);
