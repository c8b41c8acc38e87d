#pragma once

// A small process that gives the monitors their configuration back however the program ends:
// a crash or SIGKILL included, which the program itself cannot catch. It is forked at start-up,
// while the program still has one thread, and then only waits on a socket. Before switching a
// monitor's mode the program hands it the saved configuration; once the program has restored
// that itself it says so. When the socket closes (the program has ended, in whatever way) while
// a configuration is still held, the watcher restores it through an X connection of its own and
// ends. It ignores the signals that a terminal or a session sends to the whole process group,
// since it must outlive the program, and never outlives it for long.
// It does not switch modes, and it is not needed for the program's own ends, which restore the
// configuration themselves.

struct DisplayConfig;

// Forks the watcher; call once, before any thread is started. Without one (not started, or the
// fork failed) the calls below do nothing.
void StartDisplayWatcher();

// The configuration to restore should the program end while displayName shows another.
void WatchDisplayConfig(const char* displayName, const DisplayConfig& saved);
// The program has restored it itself: nothing to do at the end.
void ReleaseDisplayConfig();
