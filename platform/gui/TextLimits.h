// Length limits of text fields and text areas: how many characters (UTF-16
// code units, as Qt counts them) the user can bring into the gadget. A text
// field keeps its Qt limit (32767 when made); a text area has none when
// made. Proxies answer for the gadget they stand for; other kinds have no
// limit and take none.
#pragma once

#include "platform/gui/Gadget.h"

namespace ornivel::platform {

// Sets the limit; 0 (or less) lifts it. Text beyond a new limit is cut
// off; later typing or pasting that would pass it is cut to fit, and a
// change cut away entirely raises no event.
void SetTextLengthLimit(Gadget* gadget, int limit);

// The limit in force; 0 when there is none (and for other kinds).
int TextLengthLimit(Gadget* gadget);

}  // namespace ornivel::platform
