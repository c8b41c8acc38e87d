// Starts a program in this console, as cmd.exe does, waits for it and ends with its exit status,
// for the Wine tests' Ctrl+C: a Ctrl+C in the console reaches both, and this one outlasts it.
// Usage: gd_console_run program.exe
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Handled, so this process goes on and waits for the program's own end.
BOOL WINAPI IgnoreControl(DWORD) {
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gd_console_run program.exe\n");
        return 2;
    }
    SetConsoleCtrlHandler(IgnoreControl, TRUE);
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "gd_console_run: cannot start the program (%lu)\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    return int(status);
}
