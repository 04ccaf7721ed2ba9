// The debug log sink: discards lines unless a sink is installed; lines of a
// thread with a buffer stay in the buffer.
#include "platform/text/DebugLog.h"

#include <utility>

#include "platform/state/ModuleState.h"

namespace ornivel::platform {
namespace {
struct DebugLogModule {
  DebugLogSink sink;
};

DebugLogSink& Sink() { return ModuleState<DebugLogModule>().sink; }

thread_local DebugLogBuffer* threadBuffer = nullptr;
}  // namespace

void DebugLog(std::string_view line) {
  if (threadBuffer) {
    threadBuffer->lines_.emplace_back(line);
    return;
  }
  if (Sink()) Sink()(line);
}

DebugLogSink SetDebugLogSink(DebugLogSink sink) { return std::exchange(Sink(), std::move(sink)); }

DebugLogBuffer::DebugLogBuffer() : previous_(std::exchange(threadBuffer, this)) {}

DebugLogBuffer::~DebugLogBuffer() { threadBuffer = previous_; }

std::vector<std::string> DebugLogBuffer::Take() { return std::exchange(lines_, {}); }

void DebugLogLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) DebugLog(line);
}

}  // namespace ornivel::platform
