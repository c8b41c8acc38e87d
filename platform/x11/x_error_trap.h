#pragma once

// Catches the X errors of one connection's requests for as long as a trap lives. Xlib's error
// handler belongs to the whole process; while a trap is alive, errors from its connection's
// requests made since it was set are counted instead of handled (the process's handler might
// end it), and errors from any other connection still go where they went before. Traps do not
// nest; they are for the span of one call.

struct _XDisplay;

struct XErrorTrap {
    explicit XErrorTrap(_XDisplay* display); // errors of earlier requests are not its own
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // True when a request since the trap was set (or since the last Succeeds) failed.
    bool Failed();
    // Runs a request whose failure is an answer, not an error of the caller: true when it
    // returned true and raised no error, which is then not counted.
    template <typename Request> bool Succeeds(Request request) {
        Sync();
        const int counted = errors;
        const bool ok = request();
        Sync();
        const bool clean = errors == counted;
        errors = counted;
        return ok && clean;
    }

    _XDisplay* display;
    int errors = 0;

private:
    void Sync();
};
