// Inserting list-box items for the GUI helpers' batches: the item record
// goes into the list box's records and its row into the Qt list in one
// step, without the ordinary add's selection handling.
#pragma once

#include "platform/gui/Gadget.h"

namespace ornivel::platform {

// Inserts item at index (0 to the item count) of a list box (a proxy
// answers for the gadget it stands for): its record is kept whole, its row
// shows the text, tip and icon, and nothing is selected, whatever the
// item's flags say; no event is emitted. False, changing nothing, for
// other gadgets and for an index out of range.
bool InsertListItemQuietly(Gadget* listBox, int index, GadgetItem item);

}  // namespace ornivel::platform
