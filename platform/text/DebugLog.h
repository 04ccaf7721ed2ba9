// The debug log: one line of text for a debugger's output. By default every
// line is discarded; tests install a sink to see what was logged. A worker
// thread logs into a DebugLogBuffer, so that the lines reach the sink from
// the calling thread only, in an order that does not depend on timing.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ornivel::platform {

using DebugLogSink = std::function<void(std::string_view line)>;

// Hands one line to the installed sink; without a sink the line is dropped.
// On a thread with a DebugLogBuffer the line goes to the buffer instead.
void DebugLog(std::string_view line);

// Installs a sink (an empty function restores discarding). Returns the
// previous sink so a test can put it back. Called on the calling thread
// while no worker logs.
DebugLogSink SetDebugLogSink(DebugLogSink sink);

// While it lives, keeps the lines its own thread logs (the buffer made last
// on a thread gets them; the one before it takes over again when it goes).
class DebugLogBuffer {
 public:
  DebugLogBuffer();
  ~DebugLogBuffer();
  DebugLogBuffer(const DebugLogBuffer&) = delete;
  DebugLogBuffer& operator=(const DebugLogBuffer&) = delete;

  // The lines kept so far, oldest first; the buffer is empty afterwards.
  std::vector<std::string> Take();

 private:
  friend void DebugLog(std::string_view line);
  std::vector<std::string> lines_;
  DebugLogBuffer* previous_;
};

// Hands each line to DebugLog, in order.
void DebugLogLines(const std::vector<std::string>& lines);

}  // namespace ornivel::platform
