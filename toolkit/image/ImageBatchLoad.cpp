#include "toolkit/image/ImageBatchLoad.h"

#include <algorithm>
#include <atomic>
#include <latch>
#include <new>

#include "platform/text/DebugLog.h"
#include "toolkit/image/ImageToolKit.h"

namespace ornivel {
namespace {

// What a worker made of one file.
struct DecodedSlot {
  DecodedImageFile image;
  std::vector<std::string> log;
};

// Lowers the recorded first failure to index when index comes earlier.
void RecordFailure(std::atomic<std::size_t>& firstFailure, std::size_t index) {
  std::size_t known = firstFailure.load();
  while (index < known && !firstFailure.compare_exchange_weak(known, index)) {
  }
}

}  // namespace

QuorImageBatch LoadImageToolKits(const std::vector<std::string>& paths, WorkerPool& pool) {
  // The registries and callback ids of the module are shared state: made
  // here, before any worker runs. FreeImage registers its plugins once, when
  // the library is loaded; decoding distinct files on distinct threads only
  // reads that registry, and each decode works on bitmaps of its own.
  SetupImageToolKitModule();
  std::vector<DecodedSlot> slots(paths.size());
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> firstFailure{paths.size()};
  // Each task takes the next file until none is left, so files start in path
  // order and a failure stops the reading of every file after it.
  const std::size_t tasks = std::min(std::max<std::size_t>(pool.ThreadCount(), 1), paths.size());
  std::latch done(static_cast<std::ptrdiff_t>(tasks));
  for (std::size_t task = 0; task < tasks; ++task) {
    pool.Submit([&] {
      for (std::size_t index; (index = next.fetch_add(1)) < paths.size();) {
        if (index > firstFailure.load()) continue;
        DecodedSlot& slot = slots[index];
        platform::DebugLogBuffer log;
        // A worker has no caller to throw to: memory running out fails the
        // file like any other file that gives no image.
        try {
          slot.image = DecodeImageFile(paths[index], 0);
          slot.log = log.Take();
        } catch (const std::bad_alloc&) {
          slot.image = DecodedImageFile();
        }
        if (!slot.image.isValid()) RecordFailure(firstFailure, index);
      }
      done.count_down();
    });
  }
  done.wait();

  QuorImageBatch batch;
  for (std::size_t index = 0; index < paths.size(); ++index) {
    DecodedSlot& slot = slots[index];
    platform::DebugLogLines(slot.log);
    if (!slot.image.isValid()) {
      batch.firstFailure = index;
      break;
    }
    auto toolkit = std::make_shared<QuorImageToolKit>();
    toolkit->LoadDecoded(paths[index], 0, std::move(slot.image));
    batch.images.push_back(std::move(toolkit));
  }
  return batch;
}

}  // namespace ornivel
