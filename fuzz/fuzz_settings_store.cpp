// The settings-store reader on any text: nothing may crash or hang; a tree it
// reads is written as text that reads back to the same tree.
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/registry/SettingsTree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<ornivel::platform::SettingsKey> read =
      ornivel::platform::ParseSettings(ornivel::fuzz::AsText(data, size));
  if (!read) return 0;
  const std::string written = ornivel::platform::SerialiseSettings(*read);
  const std::optional<ornivel::platform::SettingsKey> reread = ornivel::platform::ParseSettings(written);
  ornivel::fuzz::Require(reread.has_value(), "written settings read again");
  ornivel::fuzz::Require(ornivel::platform::SerialiseSettings(*reread) == written, "settings read back as themselves");
  return 0;
}
