// Inside the GUI layer only: the numbering that native-window handles and
// cursor handles share. Ids run up from 1 and start again at 1 after the
// largest 32-bit id, skipping those still taken; 0 is never given.
#pragma once

#include <cstdint>
#include <limits>

namespace ornivel::platform {

// The next id after last that taken (a map keyed by id) does not hold;
// last becomes it.
template <class TakenMap>
std::int32_t NextFreeHandle(const TakenMap& taken, std::int32_t& last) {
  do {
    last = last == std::numeric_limits<std::int32_t>::max() ? 1 : last + 1;
  } while (taken.count(last) != 0);
  return last;
}

}  // namespace ornivel::platform
