#pragma once

// Windows virtual-key codes of the keys the X server reports. As on Windows, a key's code follows
// the symbol that the keyboard layout and the user's remaps give it: letters by the letter the
// layout puts on the key, Escape, the arrows and the function keys wherever they are. Also as on
// Windows, the digit row gives its digits whatever characters the layout puts there (AZERTY's
// & é " ...), and a key of the main block whose symbol has no code of its own (ü, é, a Cyrillic
// letter, a dead key) takes that of the US character at its place. Finding the key's symbol in
// the server's keymap is the caller's.

// keysym: the key's symbol without Shift, in the current group; keycode: its X keycode, which
// tells its place. 0 for keys that have no code.
int VirtualKey(unsigned long keysym, unsigned keycode);
