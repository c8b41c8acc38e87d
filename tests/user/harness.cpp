/*
 * Lets a test act as a user of another program: it starts the program as a child process, finds
 * its windows, sends mouse and key input through XTest, and reads back windows, pixels and the
 * screen mode. X requests go over one connection, opened on first use and shared by the whole
 * process, with X errors swallowed, so a window that has vanished shows up as a failed call or a
 * default result. Actions return once the server has taken them, not once the program has reacted;
 * tests then poll with WaitFor or a function built on it. Output and error text land in a
 * per-process scratch folder that is removed at exit.
 */
#include "harness.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace user {

namespace {

// Windows come and go while we look at them; a vanished window must not end the test run.
int IgnoreXError(Display*, XErrorEvent*) {
    // Xlib ignores this value. Its default handler would exit the process; with this one the
    // failing call returns a zero status or null, which callers turn into false or an empty
    // result.
    return 0;
}

Display* Dpy() {
    return Connection();
}
::Window Root() {
    return DefaultRootWindow(Dpy());
}
// False means the atom is created if nobody has named it yet, so looking up an unused property
// name still gives a valid atom.
Atom Intern(const char* name) {
    return XInternAtom(Dpy(), name, False);
}

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// A window property as 8-bit bytes or, for format 32, as longs (Xlib widens 32-bit items).
struct Property {
    Atom type = 0;
    int format = 0;
    // Just one of the two vectors is filled: longs for format 32, bytes for the other formats.
    std::vector<unsigned char> bytes;
    std::vector<long> longs;
};

// Reads the whole property in pieces of up to 1 << 20 four-byte units and appends them to out, so
// out should start empty. Returns false if the window is gone or lacks the property, which the
// server reports as type None.
bool GetProperty(WindowId window, Atom name, Property* out) {
    long offset = 0;
    for (;;) {
        Atom type;
        int format;
        unsigned long count, left;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(Dpy(), window, name, offset, 1 << 20, False, AnyPropertyType, &type,
                               &format, &count, &left, &data) != Success ||
            type == None) {
            if (data) XFree(data);
            return false;
        }
        out->type = type;
        out->format = format;
        if (format == 32) {
            auto* items = reinterpret_cast<long*>(data);
            out->longs.insert(out->longs.end(), items, items + count);
        } else {
            // Xlib hands format 8 over as chars and format 16 as shorts, so count items take count
            // * (format / 8) bytes in memory.
            out->bytes.insert(out->bytes.end(), data, data + count * (format / 8));
        }
        XFree(data);
        if (left == 0) return true;
        // The offset is in four-byte units whatever the format: a full piece of format 8 holds
        // 4194304 items, and 4194304 * 1 / 4 moves on by 1048576. The division is exact because a
        // piece with more to follow is always full.
        offset += static_cast<long>(count * (format / 8) / 4);
    }
}

// IsViewable needs the window and all its ancestors to be mapped. A destroyed window makes the
// request fail and so counts as not viewable.
bool Viewable(WindowId window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(Dpy(), window, &attributes) && attributes.map_state == IsViewable;
}

// Walks the tree depth first, so a matching parent comes before its matching children. The root is
// never reported, and an unmapped window is skipped although its children are still visited.
void CollectMatches(::Window window, const std::string& titlePart, std::vector<WindowId>* out) {
    if (window != Root() && Viewable(window) &&
        WindowTitle(window).find(titlePart) != std::string::npos)
        out->push_back(window);
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(Dpy(), window, &root, &parent, &children, &count)) return;
    // Copied so that Xlib's list is freed before the recursion instead of being held at each
    // level.
    std::vector<::Window> kids(children, children + count);
    if (children) XFree(children);
    for (::Window child : kids)
        CollectMatches(child, titlePart, out);
}

// Window managers receive such requests as client messages on the root window, selected by the two
// substructure masks; event.window names the window that is meant. XSync waits until the server
// has processed the message, not until the window manager has acted on it.
void SendToRoot(WindowId window, const char* message, long l0, long l1) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = Intern(message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    XSendEvent(Dpy(), Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(Dpy(), False);
}

// Climbs from window towards the root. Needed because the input focus may sit on a child of the
// window a test knows. Window 0, meaning no focus, and the root give false.
bool IsSelfOrAncestor(WindowId ancestor, WindowId window) {
    while (window != 0 && window != Root()) {
        if (window == ancestor) return true;
        ::Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(Dpy(), window, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        window = parent;
    }
    return false;
}

// Position of the lowest set bit: 0xff0000 gives 16. The test for a zero mask keeps the loop from
// running forever.
int Shift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales a colour field of any width to 0..255. With mask 0xf800 the maximum is 31, so a field of
// 31 gives 255 and 16 gives 16 * 255 / 31 = 131. A zero mask gives 0 instead of a division by
// zero.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
    unsigned long value = (pixel & mask) >> Shift(mask);
    unsigned long max = mask >> Shift(mask);
    return max ? static_cast<uint8_t>(value * 255 / max) : 0;
}

} // namespace

// Opens the display named by DISPLAY at the first call, so the variable must be set before then;
// later changes have no effect on an open connection. After a failure the pointer stays null and
// the next call tries again.
_XDisplay* Connection() {
    static Display* display = nullptr;
    if (!display) {
        display = XOpenDisplay(nullptr);
        if (!display) {
            const char* name = std::getenv("DISPLAY");
            throw std::runtime_error(std::string("cannot open X display ") +
                                     (name ? name : "(DISPLAY unset)"));
        }
        // The handler applies to the whole process, not just to this connection.
        XSetErrorHandler(IgnoreXError);
    }
    return display;
}

// ---- scratch files ----

namespace {

struct Scratch {
    std::string dir;
    pid_t owner = -1; // a child forked from this process leaves the folder alone
    // Runs at normal exit, since the one instance is static. The error_code overload keeps a
    // failed removal from throwing out of a destructor.
    ~Scratch() {
        std::error_code ignored;
        if (getpid() == owner) std::filesystem::remove_all(dir, ignored);
    }
};

} // namespace

const std::string& ScratchDir() {
    static const Scratch scratch = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "gd-user.XXXXXX").string();
        if (!mkdtemp(dir.data()))
            throw std::runtime_error("cannot make a scratch folder: " + dir + ": " +
                                     std::strerror(errno));
        // mkdtemp creates the folder with mode 0700; this lets processes of other users enter and
        // read it too.
        chmod(dir.c_str(), 0755);
        // Built directly in the static object, without a temporary whose destructor would delete
        // the folder at once.
        return Scratch{dir, getpid()};
    }();
    return scratch.dir;
}

std::string ScratchPath(const std::string& name) {
    return ScratchDir() + "/" + name;
}

// ---- processes ----

Program::Program(Program&& other) noexcept {
    *this = std::move(other);
}

// Swapping leaves each pid and each pair of files with exactly one owner. Whatever this object
// held passes to other, whose destructor then ends the process and removes the files.
Program& Program::operator=(Program&& other) noexcept {
    std::swap(pid, other.pid);
    std::swap(outFile, other.outFile);
    std::swap(errFile, other.errFile);
    std::swap(exited, other.exited);
    std::swap(status, other.status);
    return *this;
}

// Kills and reaps a child that is still running, leaving no zombie. The check of exited matters:
// once reaped, the pid may belong to an unrelated process. The output files go too, so read them
// while the Program is alive.
Program::~Program() {
    if (pid > 0 && !exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (!outFile.empty()) unlink(outFile.c_str());
    if (!errFile.empty()) unlink(errFile.c_str());
}

// Starts argv[0] with no input and with output and errors sent to files. The path is used as
// given, without a search of PATH. An env entry "NAME=value" replaces a variable, and a bare
// "NAME" removes it. If the start fails, pid is not set and no exception is thrown.
Program Launch(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& cwd, bool ownGroup) {
    static int launches = 0;
    Program program;
    const std::string base = ScratchPath("launch-" + std::to_string(++launches));
    program.outFile = base + ".out";
    program.errFile = base + ".err";

    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.push_back(*e);
    for (const std::string& entry : env) {
        std::string name = entry.substr(0, entry.find('='));
        // The comparison includes the equals sign, so replacing HOME leaves a variable such as
        // HOMEPAGE alone.
        std::erase_if(environment, [&](const std::string& e) {
            return e.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (entry.find('=') != std::string::npos) environment.push_back(entry);
    }
    // These arrays point into the strings of environment and argCopy, so neither may change from
    // here until posix_spawn has returned. argCopy exists because the call wants writable char
    // pointers and argv is const.
    std::vector<char*> envp, args;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string& a : argCopy)
        args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, program.outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, program.errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added: the output files are opened before the change
    // of folder, so cwd does not affect their paths. A relative program path, however, is resolved
    // from cwd.
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        // Group 0 means a new group whose id is the child's own pid, so a signal to -pid reaches
        // the child and any descendants that stay in the group.
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    }
    pid_t pid;
    if (!argv.empty() &&
        posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data()) == 0)
        program.pid = pid;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return program;
}

namespace {
// Folds both ways of ending into one number, as shells do: exit code 3 stays 3, death by SIGKILL
// (9) becomes 137. Setting exited stops any later wait or kill on this pid.
void Reaped(Program& program, int waitStatus) {
    program.exited = true;
    program.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}
} // namespace

// Also collects the child: the first call after it has ended reaps it and stores its status. A
// program that never started counts as not running.
bool Running(Program& program) {
    if (program.pid <= 0 || program.exited) return false;
    int waitStatus;
    if (waitpid(program.pid, &waitStatus, WNOHANG) == program.pid) {
        Reaped(program, waitStatus);
        return false;
    }
    return true;
}

// Returns true only if the program had started and ended by itself in time. On a timeout it is
// killed and reaped, so it is gone either way, and the status is then normally 137.
bool WaitExit(Program& program, double timeoutSeconds, int* status) {
    bool inTime = WaitFor([&] { return !Running(program); }, timeoutSeconds);
    if (!inTime && program.pid > 0) {
        kill(program.pid, SIGKILL);
        int waitStatus;
        waitpid(program.pid, &waitStatus, 0);
        Reaped(program, waitStatus);
    }
    if (status) *status = program.status;
    return inTime && program.pid > 0;
}

// Claims a display number that no server uses: the socket must be absent and the lock file must be
// ours to create. A server started meanwhile sees a lock held by a live process and leaves the
// number alone. If 700 to 899 are all taken, name stays empty.
UnservedDisplay::UnservedDisplay() {
    for (int n = 700; n < 900 && name.empty(); ++n) {
        const std::string number = std::to_string(n);
        if (std::filesystem::exists("/tmp/.X11-unix/X" + number)) continue;
        const std::string lock = "/tmp/.X" + number + "-lock";
        // O_EXCL makes the check and the creation one step, so two test runs cannot claim the same
        // number. The read-only mode does not hinder writing through this descriptor.
        const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        if (fd < 0) continue;
        // The lock's format: the holder's pid in ten characters and a newline.
        char pid[16];
        const int length = std::snprintf(pid, sizeof pid, "%10d\n", int(getpid()));
        const bool written = write(fd, pid, size_t(length)) == length;
        close(fd);
        if (!written) {
            unlink(lock.c_str());
            continue;
        }
        lockFile_ = lock;
        name = ":" + number;
    }
}

UnservedDisplay::~UnservedDisplay() {
    if (!lockFile_.empty()) unlink(lockFile_.c_str());
}

// A file that is missing or cannot be opened reads as an empty string, the same as an empty file.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string StderrBesidesEmptyList(const Program& program) {
    const std::string note = "gravity-demo: no display mode of at least 720 lines at 60 Hz";
    std::string text = ReadText(program.errFile);
    const size_t at = text.find(note);
    // The note counts only at the start of a line, so the same words inside another message are
    // kept.
    if (at != std::string::npos && (at == 0 || text[at - 1] == '\n'))
        text.erase(at, text.find('\n', at) - at + 1);
    return text;
}

std::string Describe(const Program& program) {
    return "stderr: " + ReadText(program.errFile);
}

// Checks at once, then about every 10 ms, so even a zero timeout gets a check. The one after the
// deadline catches a change during the last sleep. The condition can thus run many times and must
// bear repetition.
bool WaitFor(const std::function<bool()>& condition, double timeoutSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return condition();
        Sleep(0.01);
    }
}

// ---- windows ----

std::vector<WindowId> FindWindows(const std::string& titlePart) {
    std::vector<WindowId> matches;
    CollectMatches(Root(), titlePart, &matches);
    return matches;
}

// Gives the first match in the order of CollectMatches, or 0 if none turned up in time.
WindowId WaitWindow(const std::string& titlePart, double timeoutSeconds) {
    WindowId found = 0;
    WaitFor(
        [&] {
            auto matches = FindWindows(titlePart);
            found = matches.empty() ? 0 : matches.front();
            return found != 0;
        },
        timeoutSeconds);
    return found;
}

// Lists all descendants, mapped or not, each child followed directly by its own subtree. A window
// that has vanished gives an empty list.
std::vector<WindowId> Subwindows(WindowId window) {
    std::vector<WindowId> all;
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(Dpy(), window, &root, &parent, &children, &count)) return all;
    std::vector<::Window> kids(children, children + count);
    if (children) XFree(children);
    for (::Window child : kids) {
        all.push_back(child);
        std::vector<WindowId> inner = Subwindows(child);
        all.insert(all.end(), inner.begin(), inner.end());
    }
    return all;
}

// Gone means no longer viewable, so an unmapped window counts as well as a destroyed one.
bool WaitWindowGone(WindowId window, double timeoutSeconds) {
    return WaitFor([&] { return !Viewable(window); }, timeoutSeconds);
}

// Prefers the UTF-8 _NET_WM_NAME and falls back to the older WM_NAME. The format check skips a
// property that does not hold bytes.
std::string WindowTitle(WindowId window) {
    Property name;
    if (GetProperty(window, Intern("_NET_WM_NAME"), &name) && name.format == 8)
        return std::string(name.bytes.begin(), name.bytes.end());
    Property legacy;
    if (GetProperty(window, XA_WM_NAME, &legacy) && legacy.format == 8)
        return std::string(legacy.bytes.begin(), legacy.bytes.end());
    return "";
}

// Joins instance and class name, as in "xterm/XTerm". Xlib allocates both strings and leaves
// freeing them to the caller.
std::string WindowClass(WindowId window) {
    XClassHint hint{};
    if (!XGetClassHint(Dpy(), window, &hint)) return "";
    std::string text = std::string(hint.res_name ? hint.res_name : "") + "/" +
                       (hint.res_class ? hint.res_class : "");
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return text;
}

Rect ClientRect(WindowId window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(Dpy(), window, &attributes)) return {};
    int x = 0, y = 0;
    ::Window child;
    // The position in the attributes is relative to the parent, which may be a window manager's
    // frame, so the window's origin is translated to root coordinates instead.
    XTranslateCoordinates(Dpy(), window, Root(), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

Rect FrameRect(WindowId window) {
    Rect r = ClientRect(window);
    Property extents;
    if (GetProperty(window, Intern("_NET_FRAME_EXTENTS"), &extents) && extents.longs.size() == 4) {
        // The property's order is left, right, top, bottom. A client at 100,120 of 640x480 with
        // extents 4, 4, 24, 4 gives a frame at 96,96 of 648x508. Without the property the client
        // area is the answer.
        long left = extents.longs[0], right = extents.longs[1], top = extents.longs[2],
             bottom = extents.longs[3];
        r = {r.x - int(left), r.y - int(top), r.width + int(left + right),
             r.height + int(top + bottom)};
    }
    return r;
}

// The property can outlive a window manager that died, so the window it names must still exist as
// well.
bool HasWindowManager() {
    Property check;
    if (!GetProperty(Root(), Intern("_NET_SUPPORTING_WM_CHECK"), &check) || check.longs.empty())
        return false;
    XWindowAttributes attributes;
    return XGetWindowAttributes(Dpy(), static_cast<::Window>(check.longs[0]), &attributes) != 0;
}

WindowId FocusedWindow() {
    ::Window focus;
    int revert;
    XGetInputFocus(Dpy(), &focus, &revert);
    // PointerRoot means that focus follows the pointer, which is no particular window. No focus at
    // all is already 0.
    return focus == PointerRoot ? 0 : focus;
}

// With a window manager the focus is its decision, so it is asked; the 2 marks the request as a
// direct user action. Without one the window is raised and focused here, which works only if it is
// viewable. True once the focus is on the window or inside it.
bool Activate(WindowId window, double timeoutSeconds) {
    if (HasWindowManager()) {
        SendToRoot(window, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
    } else {
        XRaiseWindow(Dpy(), window);
        XSetInputFocus(Dpy(), window, RevertToParent, CurrentTime);
        XSync(Dpy(), False);
    }
    return WaitFor([&] { return IsSelfOrAncestor(window, FocusedWindow()); }, timeoutSeconds);
}

// Asks the window to close and does not wait; follow it with WaitWindowGone or WaitExit. In
// _NET_CLOSE_WINDOW the time comes before the source mark 2, the reverse of _NET_ACTIVE_WINDOW.
// Without a window manager, WM_DELETE_WINDOW goes straight to the program, as a window manager
// would send it.
void CloseWindow(WindowId window) {
    if (HasWindowManager()) {
        SendToRoot(window, "_NET_CLOSE_WINDOW", CurrentTime, 2);
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = Intern("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(Intern("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events it selected.
    XSendEvent(Dpy(), window, False, NoEventMask, &event);
    XSync(Dpy(), False);
}

// ---- input ----

// A short pause between the parts of a gesture, so a program that samples state between its
// event polls sees each part, as it would from a person.
constexpr double kGesturePause = 0.03;

// Takes root coordinates; for a point inside a window, add the origin from ClientRect. Screen -1
// means the one the pointer is on.
void MoveMouse(int x, int y) {
    XTestFakeMotionEvent(Dpy(), -1, x, y, CurrentTime);
    XSync(Dpy(), False);
}

void ButtonEvent(int button, bool down) {
    XTestFakeButtonEvent(Dpy(), static_cast<unsigned>(button), down, CurrentTime);
    XSync(Dpy(), False);
}

void Click(int x, int y, int button) {
    MoveMouse(x, y);
    Sleep(kGesturePause);
    ButtonEvent(button, true);
    Sleep(kGesturePause);
    ButtonEvent(button, false);
}

// Presses only the key that carries the keysym, with no modifiers: the keysym for a capital A
// presses the A key without Shift. The throw keeps a keysym that the current layout lacks from
// being sent as key code 0.
void KeyEvent(unsigned long keysym, bool down) {
    KeyCode code = XKeysymToKeycode(Dpy(), keysym);
    if (code == 0) throw std::runtime_error("no key code for keysym " + std::to_string(keysym));
    KeyCodeEvent(code, down);
}

void PressKey(unsigned long keysym) {
    KeyEvent(keysym, true);
    Sleep(kGesturePause);
    KeyEvent(keysym, false);
}

// Finds a key by its XKB name, such as AC01, which stands for a position on the keyboard, so the
// result does not depend on the layout's symbols.
unsigned KeyCodeNamed(const std::string& keyName) {
    XkbDescPtr keyboard = XkbGetMap(Dpy(), 0, XkbUseCoreKbd);
    if (!keyboard || XkbGetNames(Dpy(), XkbKeyNamesMask, keyboard) != Success ||
        !keyboard->names->keys) {
        if (keyboard) XkbFreeKeyboard(keyboard, 0, True);
        throw std::runtime_error("the server tells no key names");
    }
    unsigned found = 0;
    for (unsigned code = keyboard->min_key_code; code <= keyboard->max_key_code && !found; ++code) {
        const char* name = keyboard->names->keys[code].name; // not terminated when 4 long
        // "AC01" fills all four bytes while "TAB" ends early; strnlen handles both without reading
        // into the next name.
        if (keyName == std::string(name, strnlen(name, XkbKeyNameLength))) found = code;
    }
    XkbFreeKeyboard(keyboard, 0, True);
    if (!found) throw std::runtime_error("no key named " + keyName);
    return found;
}

void KeyCodeEvent(unsigned keycode, bool down) {
    XTestFakeKeyEvent(Dpy(), keycode, down, CurrentTime);
    XSync(Dpy(), False);
}

void PressKeyCode(unsigned keycode) {
    KeyCodeEvent(keycode, true);
    Sleep(kGesturePause);
    KeyCodeEvent(keycode, false);
}

void PointerPosition(int* x, int* y) {
    ::Window root, child;
    int wx, wy;
    unsigned mask;
    XQueryPointer(Dpy(), Root(), &root, &child, x, y, &wx, &wy, &mask);
}

// ---- pixels ----

Rgba Image::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    // Rows follow one another with four bytes a pixel: x 3, y 2 in an image 10 wide starts at (2 *
    // 10 + 3) * 4 = 92.
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The image always has the size of area. Parts outside the screen, or all of it if the capture
// fails, stay zero with alpha 0, while captured pixels get alpha 255.
Image Screenshot(const Rect& area) {
    Image image;
    image.width = area.width;
    image.height = area.height;
    image.rgba.assign(static_cast<size_t>(area.width) * area.height * 4, 0);
    Rect screen = ScreenRect();
    // Clipped because XGetImage fails for a rectangle reaching beyond the screen. For an area
    // starting at x -10, x0 is 0 and that screen column lands in image column 10.
    int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
    int x1 = std::min(area.x + area.width, screen.width);
    int y1 = std::min(area.y + area.height, screen.height);
    if (x1 <= x0 || y1 <= y0) return image;
    XImage* shot =
        XGetImage(Dpy(), Root(), x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
    if (!shot) return image;
    // 32-bit pixels in our byte order are read directly; XGetPixel is slow on a full screen.
    bool direct =
        shot->bits_per_pixel == 32 &&
        shot->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint32_t word;
            if (direct)
                std::memcpy(&word, shot->data + (y - y0) * shot->bytes_per_line + (x - x0) * 4, 4);
            unsigned long pixel = direct ? word : XGetPixel(shot, x - x0, y - y0);
            uint8_t* p =
                &image.rgba[(static_cast<size_t>(y - area.y) * area.width + (x - area.x)) * 4];
            p[0] = Channel(pixel, shot->red_mask);
            p[1] = Channel(pixel, shot->green_mask);
            p[2] = Channel(pixel, shot->blue_mask);
            p[3] = 255;
        }
    }
    XDestroyImage(shot);
    return image;
}

Image Screenshot(WindowId window) {
    // The window's place and its pixels from one moment, the server held between them: a window
    // manager that moves the window in between (placing a new window late on a loaded machine)
    // would shift the picture by its frame.
    XGrabServer(Dpy());
    // The position and the pixels must be asked for over the connection that holds the grab, as
    // both are here; requests from other clients wait until it is released.
    Image image = Screenshot(ClientRect(window));
    XUngrabServer(Dpy());
    // The release is only buffered until a flush; without it the other clients could stay blocked
    // until this process next sends something.
    XFlush(Dpy());
    return image;
}

Image ScreenshotRoot() {
    return Screenshot(ScreenRect());
}

bool SavePng(const Image& image, const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    bool ok = png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr);
    png_image_free(&png);
    return ok;
}

Image LoadPng(const std::string& path) {
    Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    // Must be set before PNG_IMAGE_SIZE, which depends on it, and before the read, which converts
    // any kind of PNG to this layout. A file that cannot be read gives a default Image.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        image.width = int(png.width);
        image.height = int(png.height);
        image.rgba = std::move(pixels);
    }
    png_image_free(&png);
    return image;
}

// The property holds icons back to back, each as width, height and then one long per pixel. A
// 16x16 icon takes 2 + 256 longs, so the next begins at 258.
std::vector<Image> WindowIcons(WindowId window) {
    std::vector<Image> icons;
    Property icon;
    if (!GetProperty(window, Intern("_NET_WM_ICON"), &icon)) return icons;
    const std::vector<long>& v = icon.longs;
    size_t i = 0;
    while (i + 2 <= v.size()) {
        Image image;
        image.width = static_cast<int>(v[i]);
        image.height = static_cast<int>(v[i + 1]);
        size_t count = static_cast<size_t>(image.width) * image.height;
        i += 2;
        // A bad size or too few remaining pixels ends the reading; icons already complete are
        // kept.
        if (image.width <= 0 || image.height <= 0 || i + count > v.size()) break;
        for (size_t k = 0; k < count; ++k) {
            // Each item is 0xAARRGGBB: 0x80ff0000 becomes 255, 0, 0, 128. The casts to uint8_t
            // drop all higher bits, including those of a sign-extended 64-bit long.
            auto argb = static_cast<unsigned long>(v[i + k]);
            image.rgba.push_back(uint8_t(argb >> 16));
            image.rgba.push_back(uint8_t(argb >> 8));
            image.rgba.push_back(uint8_t(argb));
            image.rgba.push_back(uint8_t(argb >> 24));
        }
        i += count;
        icons.push_back(std::move(image));
    }
    return icons;
}

// ---- screen ----

std::string Env(const char* name) {
    // An unset variable and an empty one look the same to the caller.
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool OnXorg() {
    return Env("GD_XSERVER") == "xorg";
}

Rect ScreenRect() {
    ::Window root;
    int x, y;
    unsigned width = 0, height = 0, border, depth;
    // Asks the server each time, because the size Xlib stored on connecting does not follow a
    // later mode change.
    XGetGeometry(Dpy(), Root(), &root, &x, &y, &width, &height, &border, &depth);
    return {0, 0, int(width), int(height)};
}

// Reports the first active CRTC. Without RandR or an active CRTC the screen size is returned with
// hertz 0, meaning unknown.
Mode CurrentMode() {
    Rect screen = ScreenRect();
    Mode mode{screen.width, screen.height, 0};
    int eventBase, errorBase;
    if (!XRRQueryExtension(Dpy(), &eventBase, &errorBase)) return mode;
    // The Current variant returns what the server already knows instead of probing the outputs
    // again, which can be slow.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(Dpy(), Root());
    if (!resources) return mode;
    for (int c = 0; c < resources->ncrtc; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(Dpy(), resources, resources->crtcs[c]);
        if (!crtc) continue;
        bool active = crtc->mode != None;
        if (active) {
            mode = {int(crtc->width), int(crtc->height), 0};
            for (int m = 0; m < resources->nmode; ++m) {
                const XRRModeInfo& info = resources->modes[m];
                // Refresh rate is the pixel clock over all pixels of a frame, blanking included:
                // 148500000 / (2200 * 1125) = 60. Modes with zero totals are passed over to avoid
                // dividing by zero.
                if (info.id == crtc->mode && info.hTotal && info.vTotal)
                    mode.hertz = double(info.dotClock) / (double(info.hTotal) * info.vTotal);
            }
        }
        XRRFreeCrtcInfo(crtc);
        if (active) break;
    }
    XRRFreeScreenResources(resources);
    return mode;
}

} // namespace user
