#include "toolkit/image/Toolkit.h"

#include "toolkit/image/RefCounter.h"

namespace ornivel {

namespace {

// The registry of a shared toolkit while its key still names this very
// toolkit. Once its entry is gone the key may be taken by a newly loaded
// toolkit, whose uses a stale holder must not touch.
std::shared_ptr<QuorRefCounter> OwnEntryRegistry(const QuorToolkit& toolkit) {
  std::shared_ptr<QuorRefCounter> registry = toolkit.sharedRefCounter.lock();
  if (!registry || registry->Get(toolkit.sharedKey).get() != &toolkit) return nullptr;
  return registry;
}

}  // namespace

void QuorToolkit::Free(int force) {
  if (const std::shared_ptr<QuorToolkit> counting = CountingToolkit(mergedInto)) {
    counting->Free(force);
    return;
  }
  if (shared) {
    std::shared_ptr<QuorRefCounter> registry = OwnEntryRegistry(*this);
    if (!registry) return;
    // Holding the removed entry keeps this object alive while OnFree runs,
    // even when the registry held its last reference.
    const std::shared_ptr<QuorToolkit> removed = registry->remove(sharedKey, force);
    if (removed) OnFree();
    return;
  }
  if (refCount <= 1 || force) {
    refCount = 0;
    OnFree();
  } else {
    --refCount;
  }
}

void QuorToolkit::Use() {
  if (const std::shared_ptr<QuorToolkit> counting = CountingToolkit(mergedInto)) {
    counting->Use();
    return;
  }
  if (shared) {
    if (std::shared_ptr<QuorRefCounter> registry = OwnEntryRegistry(*this)) registry->Use(sharedKey);
    return;
  }
  ++refCount;
}

std::shared_ptr<QuorToolkit> CountingToolkit(const std::shared_ptr<QuorToolkit>& toolkit) {
  std::shared_ptr<QuorToolkit> counting = toolkit;
  while (counting && counting->mergedInto) counting = counting->mergedInto;
  return counting;
}

void RegisterSharedToolkit(const std::shared_ptr<QuorToolkit>& toolkit,
                           const std::shared_ptr<QuorRefCounter>& registry, const std::string& key) {
  toolkit->shared = 1;
  toolkit->sharedKey = key;
  toolkit->sharedRefCounter = registry;
  registry->add(key, toolkit);
}

}  // namespace ornivel
