#pragma once

#include <string>

// The process's services as the program sees them, the same on every system; the system's own
// calls are os.h's.

// The runtime's start (StartPlatform runs it, before anything opens a file or a connection):
// makes the closed ones of the standard streams usable, makes the executable's folder the
// working directory (the folder of argv0 where the system cannot tell), and turns the system's
// ending requests into a close request (POSIX: SIGINT, SIGTERM, SIGHUP and SIGQUIT, with
// SIGPIPE ignored, so that a write to a closed pipe only fails).
void StartSystem(const char* argv0);

// The program's name, given before the platform starts: it begins every error line the platform
// or the program prints, and it is both windows' class (WM_CLASS), whatever the executable is
// called. "" until given.
void AppName(const char* name);
const char* AppName();
// "name: reason" and a newline, as the program prints a reason to stderr.
std::string ErrorLine(const std::string& reason);
// That line where the user sees it: stderr (and on Windows a message box without a console).
void ShowError(const std::string& reason);

// The folder of the running executable, as StartSystem found it; "" before.
const char* ExecutableFolder();

unsigned MilliSecs(); // milliseconds, wrapping as a 32-bit count

// Set once an ending request arrived (SIGINT, SIGTERM, SIGHUP or SIGQUIT); a file descriptor that
// becomes readable then too, so an event wait can wake for it.
bool TerminateSignalled();
int TerminateSignalFd();

// Ends the process with this status. It leaves the display alone: the program ends the graphics
// first (EndGraphics), and the display watcher covers every other end.
[[noreturn]] void EndProcess(int status);
