// QuorAnimationToolKit's frames, loaded page by page or taken from the shared
// image registry, and the registry of shared animations.
#include "toolkit/image/AnimationToolKit.h"

#include <optional>
#include <utility>

#include "toolkit/driver/SystemDriver.h"
#include "toolkit/image/RefCounter.h"
#include "toolkit/imagedecode/GifPages.h"
#include "toolkit/imagegate/CheckedImage.h"

namespace ornivel {

namespace {

std::string SharedAnimationKey(const std::string& path) { return "[" + path + "]"; }

}  // namespace

void QuorAnimationToolKit::OnFree() { reset(); }

void QuorAnimationToolKit::reset() {
  // Emptied first, so that nothing freed below finds the frames still held.
  std::vector<std::shared_ptr<QuorImageToolKit>> held = std::move(frames);
  frames.clear();
  path.clear();
  Length = 0;
  ++resets_;
  for (const std::shared_ptr<QuorImageToolKit>& frame : held) {
    if (frame) frame->Free(0);
  }
}

int QuorAnimationToolKit::Load(const std::string& newPath, int sharedFrames) {
  // A hook run while messages are handled may drop the last other reference
  // to this toolkit; it stays alive until the Load is done.
  const std::shared_ptr<QuorObject> keepAlive = weak_from_this().lock();
  reset();
  const std::uint64_t loadReset = resets_;
  // The frames are counted once, by the check that also gives the pages, so
  // the count with shared frames is the number of pages there are.
  const std::optional<CheckedImage> checked = CheckImageFile(newPath);
  if (sharedFrames) {
    if (!checked || checked->frames() <= 0) return 0;
    path = newPath;
    Length = checked->frames();
    frames.assign(static_cast<std::size_t>(Length), nullptr);
    bool allShared = true;
    for (int i = 0; i < Length; ++i) {
      frames[i] = GetSharedImageToolKit(newPath, i);
      allShared = allShared && frames[i];
    }
    if (allShared) {
      for (const std::shared_ptr<QuorImageToolKit>& frame : frames) frame->Use();
      return 1;
    }
  }

  std::optional<GifPages> pages;
  if (checked) pages.emplace(*checked, GifUse::EveryFrame);
  if (!pages || !pages->IsOpen()) {
    path.clear();
    frames.clear();
    Length = 0;
    return 0;
  }
  if (!sharedFrames) {
    path = newPath;
    Length = pages->PageCount();
    frames.assign(static_cast<std::size_t>(Length), nullptr);
  }
  for (int i = 0; i < Length; ++i) {
    if (sharedFrames) {
      if (!frames[i]) frames[i] = GetSharedImageToolKit(newPath, i);
      if (frames[i]) {
        frames[i]->Use();
        continue;
      }
    }
    auto frame = std::make_shared<QuorImageToolKit>();
    // A page whose canvas cannot be made stays an empty toolkit.
    if (platform::BitmapHandle page = pages->ClonePage(i)) frame->InjectFreeImage(page.release(), newPath);
    frame->Frame = i;
    if (sharedFrames && frame->isValid()) {
      RegisterSharedToolkit(frame, SharedImageToolKits, SharedImageToolKitKey(newPath, i));
    }
    frames[i] = std::move(frame);
    PollSystemDriver();
    // A hook reset or reloaded this toolkit: the frames taken so far went
    // with that reset, and what the hook left is not to be overwritten.
    if (resets_ != loadReset) return 0;
  }
  return 1;
}

std::shared_ptr<QuorAnimationToolKit> LoadAnimationToolKit(const std::string& path, int shared,
                                                           int sharedFrames) {
  SetupImageToolKitModule();
  const std::string key = SharedAnimationKey(path);
  auto registered = [&]() -> std::shared_ptr<QuorAnimationToolKit> {
    if (!shared) return nullptr;
    auto found = std::dynamic_pointer_cast<QuorAnimationToolKit>(SharedAnimationToolKits->Get(key));
    if (found) SharedAnimationToolKits->Use(key);
    return found;
  };
  if (auto found = registered()) return found;
  auto toolkit = std::make_shared<QuorAnimationToolKit>();
  if (!toolkit->Load(path, sharedFrames)) return nullptr;
  if (!shared) return toolkit;
  // A hook may have loaded and registered the same path while this Load
  // handled messages: that one is shared, this one gives its frames back.
  if (auto found = registered()) {
    toolkit->reset();
    return found;
  }
  RegisterSharedToolkit(toolkit, SharedAnimationToolKits, key);
  return toolkit;
}

std::shared_ptr<QuorAnimationToolKit> GetSharedAnimationToolKit(const std::string& path) {
  SetupImageToolKitModule();
  return std::dynamic_pointer_cast<QuorAnimationToolKit>(
      SharedAnimationToolKits->Get(SharedAnimationKey(path)));
}

}  // namespace ornivel
