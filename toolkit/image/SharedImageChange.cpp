// Re-keying a shared image toolkit in SharedImageToolKits and announcing it
// through "Shared Image Toolkit Changed".
#include "toolkit/image/SharedImageChange.h"

#include "toolkit/callbacks/Callbacks.h"
#include "toolkit/image/RefCounter.h"

namespace ornivel {

namespace {

// The uses an unregistered toolkit brings into the registry: those it counts
// itself, and at least the caller's.
int OwnUses(const QuorToolkit& toolkit) { return toolkit.refCount > 1 ? toolkit.refCount : 1; }

}  // namespace

std::shared_ptr<QuorImageToolKit> ChangeSharedImageToolKit(
    const std::shared_ptr<QuorImageToolKit>& given, const std::string& newPath, int newFrame) {
  SetupImageToolKitModule();
  if (!given) return nullptr;
  // Image toolkits are merged only into image toolkits.
  const std::shared_ptr<QuorImageToolKit> toolkit =
      std::static_pointer_cast<QuorImageToolKit>(CountingToolkit(given));
  const std::string oldPath = toolkit->path;
  const std::int32_t oldFrame = toolkit->Frame;
  const std::string oldKey = toolkit->sharedKey;
  const std::string newKey = SharedImageToolKitKey(newPath, newFrame);
  // Only an entry that names this very toolkit is its own to move.
  const bool registered = toolkit->shared &&
                          toolkit->sharedRefCounter.lock() == SharedImageToolKits &&
                          SharedImageToolKits->Get(oldKey) == toolkit;

  std::shared_ptr<QuorImageToolKit> target = toolkit;
  if (!registered || oldKey != newKey) {
    auto holder = std::dynamic_pointer_cast<QuorImageToolKit>(SharedImageToolKits->Get(newKey));
    if (holder && holder != toolkit) {
      // Every use counted on this toolkit, the caller's among them, moves
      // onto the holder's entry, where its holders give them up from now on.
      if (registered) {
        SharedImageToolKits->Transfer(oldKey, newKey);
      } else {
        for (int i = OwnUses(*toolkit); i > 0; --i) SharedImageToolKits->Use(newKey);
      }
      toolkit->mergedInto = holder;
      // No entry counts these pixels any more and no Free reaches them.
      toolkit->OnFree();
      target = holder;
    } else if (registered) {
      SharedImageToolKits->Change(oldKey, newKey);
      toolkit->sharedKey = newKey;
    } else {
      const int uses = OwnUses(*toolkit);
      RegisterSharedToolkit(toolkit, SharedImageToolKits, newKey);
      for (int i = 1; i < uses; ++i) SharedImageToolKits->Use(newKey);
    }
  }
  target->Load(newPath, newFrame);

  // Without listeners the pooled record would keep the toolkit referenced
  // (a fire without handlers leaves the record as filled).
  if (!HasCallbackFunctions(SharedImageToolKitChangedId)) return target;
  quorCallbackData* data = GetCallbackData();
  data->object1 = target;
  data->string1 = oldPath;
  data->string2 = newPath;
  data->int1 = oldFrame;
  data->int2 = newFrame;
  FireCallback(SharedImageToolKitChangedId, data);
  return target;
}

}  // namespace ornivel
