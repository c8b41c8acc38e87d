// The runtime's process services over the operating system's (os.h): what is the same on every
// system.

#include "system.h"

#include "os.h"

#include <string>

namespace {

// What the process's start and the program's name set up, for the whole run: ResetPlatform leaves
// it as it is.
struct SystemState {
    std::string appName;
    std::string executableFolder;
};
SystemState process;

// Where the system cannot tell, the folder of the path the program was started by.
std::string FolderOfArgv0(const char* argv0) {
    const std::string file = argv0 ? argv0 : "";
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

void StartSystem(const char* argv0) {
    OpenStandardStreams();
    process.executableFolder = ExecutableFolderPath();
    if (process.executableFolder.empty()) process.executableFolder = FolderOfArgv0(argv0);
    // Should the folder be unreachable, relative asset paths resolve where we were started;
    // the dialog copes with a missing logo.
    ChangeToFolder(process.executableFolder);
    WatchEndingRequests();
}

void AppName(const char* name) {
    process.appName = name ? name : "";
}
const char* AppName() {
    return process.appName.c_str();
}
std::string ErrorLine(const std::string& reason) {
    return process.appName.empty() ? reason + "\n" : process.appName + ": " + reason + "\n";
}

void ShowError(const std::string& reason) {
    ShowErrorLine(ErrorLine(reason));
}

const char* ExecutableFolder() {
    return process.executableFolder.c_str();
}

unsigned MilliSecs() {
    return MonotonicMilliseconds();
}

bool TerminateSignalled() {
    return EndingRequested();
}
int TerminateSignalFd() {
    return int(EndingRequestWaitable());
}

void EndProcess(int status) {
    EndProcessNow(status);
}
