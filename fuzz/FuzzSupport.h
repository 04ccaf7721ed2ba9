// What the fuzz targets share: a scratch folder for readers that take a path,
// and a check that stops the run, so that libFuzzer keeps the input, when a
// property of a reader does not hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace ornivel::fuzz {

// A folder of this process under $TMPDIR (or /tmp), made at the first call
// and removed when the process exits normally (a crash leaves it).
const std::string& ScratchFolder();

// Writes the bytes over the file at path; stops the run when it cannot.
void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size);

// The input as a text.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Stops the run with the message when the property does not hold.
inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", property);
  std::abort();
}

}  // namespace ornivel::fuzz
