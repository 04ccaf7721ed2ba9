// Files compiled into the program (cmake/OrnivelEmbed.cmake generates the
// registrations). A path "incbin::" + name names an embedded file; the
// stream layer opens it as a read-only stream.
#pragma once

#include <cstddef>
#include <string_view>

namespace ornivel::platform {

inline constexpr std::string_view kIncbinPrefix = "incbin::";

// Registers one embedded file at static-initialisation time. The data must
// live for the whole run (the generated arrays do).
class EmbeddedFileRegistration {
 public:
  EmbeddedFileRegistration(const char* name, const unsigned char* data, std::size_t size);
};

// The bytes of an embedded file by name (without the prefix); nullptr for a
// name the program does not hold.
const unsigned char* IncbinPtr(std::string_view name);

// The length in bytes of an embedded file; 0 for a name it does not hold.
std::size_t IncbinLen(std::string_view name);

}  // namespace ornivel::platform
