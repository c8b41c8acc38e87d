#pragma once

// Start-up: makes the executable's folder the working directory; installs the SIGINT/SIGTERM
// handling that turns a signal into a close request.
void StartPlatform(const char* argv0);

unsigned MilliSecs(); // milliseconds, wrapping as a 32-bit count

// Set once SIGINT or SIGTERM arrived; a file descriptor that becomes readable then too, so an
// event wait can wake for it.
bool TerminateSignalled();
int TerminateSignalFd();

// Ends the process: closes any display (restoring the desktop's mode) first.
[[noreturn]] void EndProcess(int status);
