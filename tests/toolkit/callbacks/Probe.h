// Receivers for callback tests: a Probe notes its name in a shared journal on
// every call and then runs what the test gave it; ProbeHandler is the
// handler function that hands each call to its Probe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/callbacks/Callbacks.h"

namespace ornivel::test {

class Probe : public QuorObject {
 public:
  Probe(std::string name, std::vector<std::string>& journal) : name(std::move(name)), journal(journal) {}

  std::string name;
  std::vector<std::string>& journal;
  // Runs after the name is noted; its result is the handler's.
  std::function<std::int32_t(std::int32_t id, quorCallbackData* data)> onCall;
};

inline std::int32_t ProbeHandler(std::int32_t id, const std::shared_ptr<QuorObject>& receiver,
                                 quorCallbackData* data) {
  auto& probe = static_cast<Probe&>(*receiver);
  probe.journal.push_back(probe.name);
  return probe.onCall ? probe.onCall(id, data) : 0;
}

}  // namespace ornivel::test
