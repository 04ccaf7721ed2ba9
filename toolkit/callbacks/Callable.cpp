// QuorCallable: registrations counted per id over the callback module's
// handler entries.
#include "toolkit/callbacks/Callable.h"

#include <charconv>

namespace ornivel {

namespace {

std::string IdText(std::int32_t id) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
  return std::string(digits, end);
}

void FreeHandler(QuorCallableCallback& registration) {
  if (registration.callback) {
    registration.callback->Free();
  }
}

}  // namespace

std::int32_t QuorCallable::CallbackHook(std::int32_t id, const std::shared_ptr<QuorObject>& receiver,
                                        quorCallbackData* data) {
  auto* callable = dynamic_cast<QuorCallable*>(receiver.get());
  return callable != nullptr ? callable->OnCallback(id, data) : 0;
}

std::int32_t QuorCallable::Free() { return ClearCallbacks(); }

std::int32_t QuorCallable::OnCallback(std::int32_t, quorCallbackData*) { return 0; }

std::int32_t QuorCallable::AddCallback(std::int32_t id) {
  const std::string key = IdText(id);
  if (callbacks) {
    if (auto found = callbacks->find(key); found != callbacks->end()) {
      ++found->second.refCount;
      return 0;
    }
  }
  QuorCallableCallback registration;
  registration.id = id;
  registration.refCount = 1;
  if (std::shared_ptr<QuorObject> self = weak_from_this().lock()) {
    registration.callback = AddCallbackFunction(id, ClassCallbackHook(), std::move(self));
  }
  if (!callbacks) {
    callbacks = std::make_unique<std::map<std::string, QuorCallableCallback>>();
  }
  callbacks->emplace(key, std::move(registration));
  return 0;
}

std::int32_t QuorCallable::RemoveCallback(std::int32_t id, std::int32_t force) {
  if (!callbacks) {
    return 0;
  }
  const auto found = callbacks->find(IdText(id));
  if (found == callbacks->end()) {
    return 0;
  }
  if (found->second.refCount > 1 && force == 0) {
    --found->second.refCount;
    return 0;
  }
  // Out of the map before its entry is freed: the entry may hold the last
  // reference to this object, so the map must be done with first.
  QuorCallableCallback registration = std::move(found->second);
  callbacks->erase(found);
  if (callbacks->empty()) {
    callbacks.reset();
  }
  FreeHandler(registration);
  return 0;
}

std::int32_t QuorCallable::HasCallback(const std::string& idText) {
  return callbacks && callbacks->count(idText) > 0 ? 1 : 0;
}

std::int32_t QuorCallable::ClearCallbacks() {
  if (!callbacks) {
    return 0;
  }
  // The map leaves the object before any entry is freed, as above.
  const std::unique_ptr<std::map<std::string, QuorCallableCallback>> registrations = std::move(callbacks);
  for (auto& [key, registration] : *registrations) {
    FreeHandler(registration);
  }
  return 0;
}

}  // namespace ornivel
