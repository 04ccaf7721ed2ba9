// The debug log sink: discards lines unless a sink is installed.
#include "platform/text/DebugLog.h"

#include <utility>

namespace ornivel::platform {
namespace {
DebugLogSink& Sink() {
  static DebugLogSink sink;
  return sink;
}
}  // namespace

void DebugLog(std::string_view line) {
  if (Sink()) Sink()(line);
}

DebugLogSink SetDebugLogSink(DebugLogSink sink) { return std::exchange(Sink(), std::move(sink)); }

}  // namespace ornivel::platform
