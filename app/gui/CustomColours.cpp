// The colour requester's custom colours.
#include "app/gui/CustomColours.h"

#include <algorithm>

#include "platform/gui/SystemDialogs.h"

namespace ornivel::app {

namespace {

constexpr std::int32_t kWhite = 0xFFFFFF;

}  // namespace

int SetCustomColours(std::shared_ptr<std::vector<std::int32_t>> colours) {
  // Example: five colours become a new array of 16 holding those five and eleven whites; nullptr
  // becomes sixteen whites.
  if (!colours || colours->size() < static_cast<std::size_t>(platform::kCustomColourCount)) {
    auto padded = std::make_shared<std::vector<std::int32_t>>(platform::kCustomColourCount, kWhite);
    if (colours) {
      // The copy fits, since this branch only runs for fewer than 16 entries.
      std::copy(colours->begin(), colours->end(), padded->begin());
    }
    colours = std::move(padded);
  }
  platform::SetColourRequesterCustomColours(std::move(colours));
  return 0;
}

int ResetCustomColours() {
  const std::shared_ptr<platform::CustomColourArray> colours =
      platform::ColourRequesterCustomColours();
  // Only the first 16 entries are whitened; entries past them in a longer array keep their
  // colours.
  std::fill(colours->begin(), colours->begin() + platform::kCustomColourCount, kWhite);
  return 0;
}

}  // namespace ornivel::app
