// The process's services on Windows: the standard streams, the executable's folder, the ending
// requests of a console or a session, the one line of a failure and the clock.

#include "os.h"

#include "win32_text.h"

#include <windows.h>

#include <mmsystem.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Longest wait, in a console's close, logoff or shutdown, for the main thread to end the
// process: Windows ends it itself 5 s after the handler was called.
constexpr DWORD kCloseGraceMs = 4500;

// Set up at the process's start for the whole run.
struct EndingRequests {
    volatile LONG requested = 0;
    HANDLE event = nullptr; // manual reset: stays signalled once requested
};
EndingRequests ending;

BOOL WINAPI OnConsoleControl(DWORD type) {
    InterlockedExchange(&ending.requested, 1);
    if (ending.event) SetEvent(ending.event);
    // Returning from these ends the process at once: let the main thread give the mode back.
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        Sleep(kCloseGraceMs);
    return TRUE;
}

// The console of the process, or that of the one that started it; false for a program started
// from the desktop, which has none.
bool HasConsole() {
    if (GetConsoleWindow()) return true;
    return AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED;
}

// A stderr redirected into a file or a pipe is read by whoever redirected it.
bool StderrIsRead() {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
}

// The system's timer tick while the pacing sleeps, in milliseconds.
constexpr UINT kSleepResolutionMs = 1;

long long PerformanceFrequency() {
    static const long long frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    return frequency;
}

long long PerformanceCount() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

} // namespace

void OpenStandardStreams() {
    // A program of the GUI subsystem has no standard handles of its own. Started from a console
    // it joins that console, where its lines show and whose Ctrl+C ends it as in a terminal;
    // started from the desktop its streams write nowhere without failing.
    const bool console = HasConsole();
    if (_fileno(stdin) < 0) (void)std::freopen(console ? "CONIN$" : "NUL", "r", stdin);
    if (_fileno(stdout) < 0) (void)std::freopen(console ? "CONOUT$" : "NUL", "w", stdout);
    if (_fileno(stderr) < 0) (void)std::freopen(console ? "CONOUT$" : "NUL", "w", stderr);
}

std::string ExecutableFolderPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return "";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return "";
    // A drive's root keeps its backslash: "C:" alone would name the drive's current folder.
    path.resize(slash == 2 && path[1] == L':' ? slash + 1 : slash);
    return Utf8(path);
}

bool ChangeToFolder(const std::string& folder) {
    return !folder.empty() && SetCurrentDirectoryW(Utf16(folder).c_str());
}

void WatchEndingRequests() {
    if (!ending.event) ending.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool EndingRequested() {
    return InterlockedCompareExchange(&ending.requested, 0, 0) != 0;
}

long long EndingRequestWaitable() {
    return static_cast<long long>(reinterpret_cast<intptr_t>(ending.event));
}

void ShowErrorLine(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    if (HasConsole() || StderrIsRead()) return;
    std::string text = line;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    MessageBoxW(nullptr, Utf16(text).c_str(), nullptr, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

unsigned MonotonicMilliseconds() {
    const long long now = PerformanceCount(), frequency = PerformanceFrequency();
    return unsigned(now / frequency * 1000 + now % frequency * 1000 / frequency);
}

double MonotonicSeconds() {
    const long long now = PerformanceCount(), frequency = PerformanceFrequency();
    return double(now / frequency) + double(now % frequency) / double(frequency);
}

// Sleep() counts in the system's timer ticks, 15.6 ms unless a program asks for finer ones, and
// a frame is 16.7 ms: the finer ticks are asked for around each sleep, which wakes within a
// millisecond or two of its time.
void SleepUntil(double seconds) {
    timeBeginPeriod(kSleepResolutionMs);
    for (double now = MonotonicSeconds(); now < seconds; now = MonotonicSeconds())
        Sleep(DWORD(std::ceil((seconds - now) * 1000)));
    timeEndPeriod(kSleepResolutionMs);
}

void EndProcessNow(int status) {
    std::exit(status);
}
