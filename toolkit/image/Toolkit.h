// QuorToolkit: the base of every toolkit that holds pixels and counts its
// holders, either by itself (unshared) or through an entry in a
// QuorRefCounter (shared). Subclasses release their pixels in OnFree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/callbacks/QuorObject.h"

namespace ornivel {

class QuorRefCounter;

// A QuorObject, so that a toolkit can be handed around in callback records
// and give out a counted reference to itself.
class QuorToolkit : public QuorObject {
 public:
  QuorToolkit() = default;

  // Releases the subclass's pixels; the object itself stays usable.
  virtual void OnFree() = 0;
  // Gives up one use. Merged into another toolkit: that toolkit gives it up.
  // Shared: the registry entry loses one use, and when the entry goes (its
  // last use, or force) OnFree runs. Unshared: the last use (refCount <= 1)
  // or force sets refCount to 0 and runs OnFree. Never destroys the object:
  // its memory goes with its last reference.
  virtual void Free(int force);
  // Counts one more use (on the toolkit merged into, or on the registry
  // entry when shared).
  virtual void Use();

  // 1 while the toolkit is registered in a shared registry.
  std::int32_t shared = 0;
  // Its key in that registry.
  std::string sharedKey;
  // The registry that holds it. Not owned: the registries live for the whole
  // run and own their toolkits, so a toolkit must not own its registry back.
  std::weak_ptr<QuorRefCounter> sharedRefCounter;
  // Uses of an unshared toolkit; the creator holds the first.
  std::int32_t refCount = 1;
  // The toolkit whose registry entry took over this toolkit's uses when it
  // was merged into it; holders that still hold this one count there, or,
  // when that toolkit was merged in turn, at the end of the chain. Held, so
  // that the chain stays whole when the toolkits along it lose their own
  // holders. A toolkit is merged only into one registered under a key, which
  // is never a merged one, so the links never form a loop.
  std::shared_ptr<QuorToolkit> mergedInto;
};

// The toolkit that counts the uses of toolkit: the end of its mergedInto
// chain, or toolkit itself when it was never merged.
std::shared_ptr<QuorToolkit> CountingToolkit(const std::shared_ptr<QuorToolkit>& toolkit);

// Marks toolkit as shared under key in registry and enters it there with one
// use. For a key under which registry holds no entry (an entry there would
// count one more use of its own object instead).
void RegisterSharedToolkit(const std::shared_ptr<QuorToolkit>& toolkit,
                           const std::shared_ptr<QuorRefCounter>& registry, const std::string& key);

}  // namespace ornivel
