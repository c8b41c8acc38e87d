#pragma once

// The operating system's process services that the runtime is made of, one implementation a
// system (platform/x11/ for Linux's POSIX calls, platform/win32/ for Windows'); below the runtime,
// so it includes nothing of ours.

#include <string>

// Makes the standard streams usable: a closed one of 0, 1, 2 opened on the null device.
void OpenStandardStreams();
// The running executable's folder, read from the system (not argv[0]), "" when it cannot
// tell; in UTF-8, right for a name that is not ASCII. Made the working directory by
// ChangeToFolder.
std::string ExecutableFolderPath();
bool ChangeToFolder(const std::string& folder);
// The process's ending requests (POSIX: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE ignored;
// Windows: Ctrl+C, Ctrl+Break, the console's close, logoff, shutdown) turned into a flag and a
// waitable that the toolkit's wait and the view's flip see.
void WatchEndingRequests();
bool EndingRequested();
// POSIX: a file descriptor that becomes readable; Windows: an event HANDLE; as a long long.
long long EndingRequestWaitable();
// One line of a failure where the user sees it: stderr, and on Windows a message box too when no
// console is attached.
void ShowErrorLine(const std::string& line);
unsigned MonotonicMilliseconds();
// Seconds on the same clock, and a sleep until a time of it that returns then or a little later,
// never sooner: the flip's pacing runs on them.
double MonotonicSeconds();
void SleepUntil(double seconds);
[[noreturn]] void EndProcessNow(int status);
