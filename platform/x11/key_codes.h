#pragma once

// Windows virtual-key codes of the keys the window system reports, from what it says of each key
// in those codes. As on Windows, a key's code follows the symbol that the keyboard layout and the
// user's remaps give it: letters by the letter the layout puts on the key, Escape, the arrows and
// the function keys wherever they are. Also as on Windows, the digit row gives its digits whatever
// characters the layout puts there (AZERTY's & é " ...), and a key of the main block whose symbol
// has no code of its own (ü, é, a Cyrillic letter, a dead key) takes that of the US character at
// its place. Reading the symbols and places is x11_keys.h's; ReadNativeKey (window_system.h)
// puts the two together.

struct KeyReport {
    int symbolCode; // the code of the key's symbol without Shift, 0 if that symbol has none
    bool
        character; // that symbol is a character, not a function key's, a modifier's or a dead key's
    int placeCode; // the code of the US character at the key's place on the main block, or 0
};

// 0 for keys that have no code.
int VirtualKey(const KeyReport& key);
