// Two small gadget helpers the editor's code shares: setting an enabled
// state from a condition, and finding an item by its text.
#pragma once

#include <string>

#include "platform/gui/Gadget.h"

namespace ornivel::app {

inline void SetEnabled(platform::Gadget* gadget, bool enabled) {
  if (enabled) {
    gadget->Enable();
  } else {
    gadget->Disable();
  }
}

// The index of the first item of a list or combo whose text is exactly
// text; -1 when none is.
inline int FindItemByText(const platform::Gadget* gadget, const std::string& text) {
  for (int index = 0; index < gadget->CountItems(); ++index) {
    if (gadget->ItemText(index) == text) {
      return index;
    }
  }
  return -1;
}

}  // namespace ornivel::app
