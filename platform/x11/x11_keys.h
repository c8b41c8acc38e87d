#pragma once

// The X server's key events in the terms of the key codes (key_codes.h): a key event read from the
// X event that SDL hands over, the virtual-key code of a keysym, whether it is a character, and
// the code of the US character at an X keycode's place. How those make a key's code is the
// back end's (key_codes.h, ReadNativeKey).

struct X11Key {
    bool down;
    unsigned long keysym; // the symbol of the key's first level in the current group
    unsigned keycode;     // its X keycode, which tells its place
};

// A key press or release read from an X event (SDL's window-manager message's event, passed as
// it is); false for other events. Shift does not change the keysym.
bool ReadX11Key(const void* xevent, X11Key* key);

// The virtual-key code of a keysym, 0 if it has none.
int KeysymCode(unsigned long keysym);
// A character's keysym (Latin-1, the older national sets, Unicode), not a function key's, a
// modifier's or a dead key's.
bool KeysymIsCharacter(unsigned long keysym);
// The code of the US layout's character on the main block's key with this X keycode, 0 off the
// main block and on its keys without a character.
int UsCodeAtKeycode(unsigned keycode);
