#pragma once

// A window's property read as 32-bit items, the one form this program reads: cardinals, window
// ids and the record of mode switches. The group's own (it names Xlib's types).

#include <X11/Xlib.h>

// Up to count items of property, of that type and format 32, into out, and how many into *got;
// false when the property is not there in that form or the request failed.
bool ReadPropertyItems(Display* display, Window window, Atom property, Atom type, long* out,
                       unsigned long count, unsigned long* got);
