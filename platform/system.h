#pragma once

#include <string>

// Start-up: makes the executable's folder the working directory; installs the SIGINT/SIGTERM
// handling that turns a signal into a close request.
void StartPlatform(const char* argv0);

// The program's name, given once at start-up: it begins every error line the platform or the
// program prints, and it is the windows' class (WM_CLASS). "" until given.
void AppName(const char* name);
const char* AppName();
// "name: reason" and a newline, as the program prints a reason to stderr.
std::string ErrorLine(const std::string& reason);

unsigned MilliSecs(); // milliseconds, wrapping as a 32-bit count

// Set once SIGINT or SIGTERM arrived; a file descriptor that becomes readable then too, so an
// event wait can wake for it.
bool TerminateSignalled();
int TerminateSignalFd();

// Ends the process: closes any display (restoring the desktop's mode) first.
[[noreturn]] void EndProcess(int status);
