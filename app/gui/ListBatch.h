// List batches of the GUI extras: many items put into one list box without
// the ordinary add of each (no selection handling, no events while the
// batch runs). Batches on different list boxes are independent and may
// begin and end in any order; on one list box they nest and only count.
// The insert itself is the GUI layer's (platform/gui/ListInsert.h).
#pragma once

#include <list>
#include <memory>
#include <string>

#include "platform/gui/Gadget.h"
#include "toolkit/callbacks/QuorObject.h"

namespace ornivel::app {

class QuorListBatchLock;
using ListBatchLocks = std::list<std::shared_ptr<QuorListBatchLock>>;

// The state of one batch into one list box, from its outermost
// BeginListBatch to the matching EndListBatch.
class QuorListBatchLock : public QuorObject {
 public:
  // How many BeginListBatch calls for the list box are not ended yet.
  int refCount = 0;
  // The list box being filled, as the gadget object the batch began with.
  platform::Gadget* listBox = nullptr;
  // Where the next batched item goes: the item count when the batch began,
  // raised by 1 for each batched item.
  int index = 0;
  // The lock's place in the running batches while it is in the list.
  ListBatchLocks::iterator link;
  // The list box's native handle: 0 once the list box was freed.
  std::int32_t hwnd = 0;
  // Whether the list box's events were on when the batch began; the
  // outermost end puts them back so.
  bool eventsWereOn = true;

  // The running lock of gadget (the same object, not another proxy of the
  // same list), first found from the oldest batch on; nullptr when there is
  // none. Locks of list boxes freed meanwhile are dropped on the way.
  static std::shared_ptr<QuorListBatchLock> Find(platform::Gadget* gadget);
  // Appends lock to the running batches and keeps its place in link.
  static void add(const std::shared_ptr<QuorListBatchLock>& lock);
  // Takes lock out of the running batches; it no longer names a list box.
  static void remove(const std::shared_ptr<QuorListBatchLock>& lock);
};

// Starts a batch on a list box, or nests one more level into its running
// batch; other gadgets: nothing. Returns 0.
int BeginListBatch(platform::Gadget* gadget);

// Adds one item: while a batch runs on the gadget, at the batch's index
// (items added the ordinary way meanwhile stay where they are, after the
// batched ones), the record kept whole and nothing selected whatever the
// flags; otherwise through the gadget's ordinary AddItem. Returns 0.
int AddListItemBatched(platform::Gadget* gadget, const std::string& text, int flags, int icon,
                       const std::string& tip, platform::GadgetExtra extra);

// Ends one nesting level; the outermost end finishes the batch and puts the
// list box's events back as they were before it. A gadget without a
// running batch: nothing. Returns 0.
int EndListBatch(platform::Gadget* gadget);

}  // namespace ornivel::app
