// List batches: the running locks and the batched inserts.
#include "app/gui/ListBatch.h"

#include <algorithm>

#include "app/gui/GuiExtras.h"
#include "platform/gui/ListInsert.h"
#include "platform/gui/NativeHandles.h"
#include "platform/state/ModuleState.h"

namespace ornivel::app {

namespace {

struct ListBatchModule {
  ListBatchLocks active;
};

ListBatchLocks& ActiveListBatchLocks() { return platform::ModuleState<ListBatchModule>().active; }

}  // namespace

std::shared_ptr<QuorListBatchLock> QuorListBatchLock::Find(platform::Gadget* gadget) {
  ListBatchLocks& locks = ActiveListBatchLocks();
  for (auto lock = locks.begin(); lock != locks.end();) {
    // A freed list box's batch can never end; its gadget's address may be
    // taken by a new gadget that must not inherit it.
    if (platform::HandleWidget((*lock)->hwnd) == nullptr) {
      std::shared_ptr<QuorListBatchLock> gone = *lock;
      ++lock;
      remove(gone);
      continue;
    }
    if ((*lock)->listBox == gadget) {
      return *lock;
    }
    ++lock;
  }
  return nullptr;
}

void QuorListBatchLock::add(const std::shared_ptr<QuorListBatchLock>& lock) {
  ListBatchLocks& locks = ActiveListBatchLocks();
  lock->link = locks.insert(locks.end(), lock);
}

void QuorListBatchLock::remove(const std::shared_ptr<QuorListBatchLock>& lock) {
  if (!lock || lock->listBox == nullptr) {
    return;
  }
  ActiveListBatchLocks().erase(lock->link);
  lock->link = {};
  lock->listBox = nullptr;
}

int BeginListBatch(platform::Gadget* gadget) {
  if (std::shared_ptr<QuorListBatchLock> running = QuorListBatchLock::Find(gadget)) {
    ++running->refCount;
    return 0;
  }
  if (gadget == nullptr || gadget->Kind() != platform::GadgetKind::ListBox) {
    return 0;
  }
  auto lock = std::make_shared<QuorListBatchLock>();
  lock->refCount = 1;
  lock->listBox = gadget;
  lock->index = gadget->CountItems();
  lock->hwnd = GadgetHandle(gadget);
  lock->eventsWereOn = gadget->EventsOn();
  gadget->SetEventsOn(false);
  QuorListBatchLock::add(lock);
  return 0;
}

int AddListItemBatched(platform::Gadget* gadget, const std::string& text, int flags, int icon,
                       const std::string& tip, platform::GadgetExtra extra) {
  std::shared_ptr<QuorListBatchLock> lock = QuorListBatchLock::Find(gadget);
  if (!lock) {
    if (gadget != nullptr) {
      gadget->AddItem(text, flags, icon, tip, std::move(extra));
    }
    return 0;
  }
  // Items removed the ordinary way meanwhile may have left the index past
  // the end; the item then goes last.
  const int at = std::min(lock->index, gadget->CountItems());
  platform::InsertListItemQuietly(gadget, at, platform::GadgetItem{text, flags, icon, tip, std::move(extra)});
  lock->index = at + 1;
  return 0;
}

int EndListBatch(platform::Gadget* gadget) {
  std::shared_ptr<QuorListBatchLock> lock = QuorListBatchLock::Find(gadget);
  if (!lock || --lock->refCount > 0) {
    return 0;
  }
  gadget->SetEventsOn(lock->eventsWereOn);
  QuorListBatchLock::remove(lock);
  return 0;
}

}  // namespace ornivel::app
