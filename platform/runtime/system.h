#pragma once

#include <string>

// The runtime's start (StartPlatform runs it, before anything opens a file or a connection):
// opens /dev/null on whichever of the standard descriptors 0, 1 and 2 is closed, makes the
// executable's folder the working directory, turns SIGINT, SIGTERM, SIGHUP and SIGQUIT into a
// close request and ignores SIGPIPE, so that a write to a closed pipe only fails.
void StartSystem(const char* argv0);

// The program's name, given before the platform starts: it begins every error line the platform
// or the program prints, and it is both windows' class (WM_CLASS), whatever the executable is
// called. "" until given.
void AppName(const char* name);
const char* AppName();
// "name: reason" and a newline, as the program prints a reason to stderr.
std::string ErrorLine(const std::string& reason);

// The folder of the running executable, as StartSystem found it; "" before.
const char* ExecutableFolder();

unsigned MilliSecs(); // milliseconds, wrapping as a 32-bit count

// Set once SIGINT, SIGTERM, SIGHUP or SIGQUIT arrived; a file descriptor that becomes readable then
// too, so an event wait can wake for it.
bool TerminateSignalled();
int TerminateSignalFd();

// Ends the process with this status. It leaves the display alone: the program ends the graphics
// first (EndGraphics), and the display watcher covers every other end.
[[noreturn]] void EndProcess(int status);
