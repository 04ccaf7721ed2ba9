// The debug log: one line of text for a debugger's output. By default every
// line is discarded; tests install a sink to see what was logged.
#pragma once

#include <functional>
#include <string_view>

namespace ornivel::platform {

using DebugLogSink = std::function<void(std::string_view line)>;

// Hands one line to the installed sink; without a sink the line is dropped.
void DebugLog(std::string_view line);

// Installs a sink (an empty function restores discarding). Returns the
// previous sink so a test can put it back.
DebugLogSink SetDebugLogSink(DebugLogSink sink);

}  // namespace ornivel::platform
