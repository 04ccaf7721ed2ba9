// Collects the lines handed to the debug log while it lives, so tests can see
// what the parser reported.
#pragma once

#include <string>
#include <vector>

#include "platform/text/DebugLog.h"

namespace ornivel::test {

class DebugLogCapture {
 public:
  DebugLogCapture()
      : previous_(platform::SetDebugLogSink([this](std::string_view line) { lines.emplace_back(line); })) {}
  ~DebugLogCapture() { platform::SetDebugLogSink(std::move(previous_)); }
  DebugLogCapture(const DebugLogCapture&) = delete;
  DebugLogCapture& operator=(const DebugLogCapture&) = delete;

  std::vector<std::string> lines;

 private:
  platform::DebugLogSink previous_;
};

}  // namespace ornivel::test
