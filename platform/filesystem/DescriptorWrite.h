// Writing a whole text to an open file descriptor, shared by the module's
// file writers (replacement, whole-file and new-file writes).
#pragma once

#include <string_view>

namespace ornivel::platform {

// Writes every byte of bytes to fd, going on after partial writes and
// interrupted calls; false on the first write that fails or writes nothing.
bool WriteAllToDescriptor(int fd, std::string_view bytes);

}  // namespace ornivel::platform
