#pragma once

// A small process that undoes the program's switch of the primary monitor's mode however the
// program ends: a crash or SIGKILL included, which the program itself cannot catch. It is the
// executable "gravity-watch" beside the program's own, started when the program first switches
// a mode and whenever it switches again after an undo of its own, in a session of its own, so
// that a signal to the program's process group or a search for the program's name does not
// reach it. It waits on a socket and on XRandR's events: the
// program hands it the switch it holds (its entry of the record, mode_switch_record.h), again
// whenever that entry changes, and says so once it has undone that itself. The program waits
// for a new watcher's word that it hears the server before it goes on, so a change that another
// client makes after the switch is heard even when the program dies before it sees it. When the
// socket closes while a switch is still held (the program has ended, in whatever way), the
// watcher undoes it through its X connection, with the same rules as the program, and ends.
// Should the watcher die first, the program starts another one at its next frame. It does not
// switch modes, and it is not needed for the program's own ends.

struct ModeSwitch;

// The executable's file name, beside the program's.
constexpr char kWatcherFile[] = "gravity-watch";

// The switch to undo should the program end while it is held, as the program knows it now;
// starts the watcher when none runs. Without a watcher executable the calls do nothing, and only
// the program's own ends undo the switch.
void WatchModeSwitch(const char* displayName, const ModeSwitch& ours);
// Starts a new watcher with the switch held when the last one has died, and reaps one that was
// released; cheap enough for every frame.
void KeepModeSwitchWatched();
// The program has undone the switch itself: the watcher ends without doing anything.
void ReleaseModeSwitch();

// The watcher's side: reads the program's messages from fd until it closes, then undoes what is
// still held. Returns the process's exit status.
int RunDisplayWatcher(int fd);
