// Re-keying a shared image toolkit in SharedImageToolKits and announcing it
// through "Shared Image Toolkit Changed".
#include "toolkit/image/SharedImageChange.h"

#include "toolkit/callbacks/Callbacks.h"
#include "toolkit/image/RefCounter.h"

namespace ornivel {

std::shared_ptr<QuorImageToolKit> ChangeSharedImageToolKit(
    const std::shared_ptr<QuorImageToolKit>& toolkit, const std::string& newPath, int newFrame) {
  SetupImageToolKitModule();
  if (!toolkit) return nullptr;
  const std::string oldPath = toolkit->path;
  const std::int32_t oldFrame = toolkit->Frame;
  const std::string oldKey = toolkit->sharedKey;
  const std::string newKey = SharedImageToolKitKey(newPath, newFrame);
  // Only an entry that names this very toolkit is its own to move.
  const bool registered = toolkit->shared &&
                          toolkit->sharedRefCounter.lock() == SharedImageToolKits &&
                          SharedImageToolKits->Get(oldKey) == toolkit;

  std::shared_ptr<QuorImageToolKit> target = toolkit;
  bool reload = true;
  if (!registered || oldKey != newKey) {
    auto holder = std::dynamic_pointer_cast<QuorImageToolKit>(SharedImageToolKits->Get(newKey));
    if (holder && holder != toolkit) {
      // The uses of this toolkit's entry, the caller's among them, all move
      // onto the holder's entry; none is given up on the way, so the old
      // entry's last use cannot take the pixels with it.
      if (registered) {
        SharedImageToolKits->Transfer(oldKey, newKey);
      } else {
        SharedImageToolKits->Use(newKey);
      }
      target = holder;
      // Its holders count the pixels it has of that very path and frame.
      reload = !holder->isValid();
    } else if (registered) {
      SharedImageToolKits->Change(oldKey, newKey);
      toolkit->sharedKey = newKey;
    } else {
      RegisterSharedToolkit(toolkit, SharedImageToolKits, newKey);
    }
  }
  if (reload) target->Load(newPath, newFrame);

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
