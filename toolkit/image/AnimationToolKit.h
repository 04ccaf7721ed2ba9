// QuorAnimationToolKit: every frame of an animated GIF as one
// QuorImageToolKit each, the frames optionally shared through
// SharedImageToolKits and whole animations through SharedAnimationToolKits.
// Reading the pages is GifPages.h; single images are ImageToolKit.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/image/ImageToolKit.h"
#include "toolkit/image/Toolkit.h"

namespace ornivel {

class QuorAnimationToolKit : public QuorToolkit {
 public:
  // Empty: no path, no frames.
  QuorAnimationToolKit() = default;
  // Lets the frames go without giving up their uses (Free does that).
  ~QuorAnimationToolKit() override = default;

  // reset.
  void OnFree() override;
  // Gives up one use of every frame (Free(0)), then empties the toolkit.
  virtual void reset();
  // Loads every frame of the GIF at path (exactly as given), each composed
  // as during playback; pending window messages are handled after each frame
  // decoded. sharedFrames 0: one new toolkit per page, owned by this
  // animation alone. sharedFrames set: the frames are counted by the check
  // that gives the pages (CheckedImage.h), so every frame counted is a page;
  // a frame registered in SharedImageToolKits under path and its index is
  // taken with one more use (when all are, nothing is decoded); any other is
  // decoded and registered there with one use, so that it is released when
  // its last holder lets go. 1 when every frame was loaded; 0 (the toolkit
  // empty) when the file shows no frame (sharedFrames), or is no readable GIF or
  // beyond the budget of GifPages.h. A hook that resets or reloads this
  // toolkit while Load handles messages ends the Load with 0, and what the
  // hook left stays.
  virtual int Load(const std::string& path, int sharedFrames);

  // The path the frames were loaded from, as the caller gave it.
  std::string path;
  // One toolkit per frame, in frame order.
  std::vector<std::shared_ptr<QuorImageToolKit>> frames;
  // The number of frames.
  std::int32_t Length = 0;

 private:
  // Counts resets, so that Load sees one done by a hook while it polled.
  std::uint64_t resets_ = 0;
};

// shared 0: a new animation with Load(path, sharedFrames) done, nullptr when
// it fails. shared 1: the animation registered in SharedAnimationToolKits
// under "[" + path + "]" with one more use, or a newly loaded one registered
// with one use; a failed load registers nothing and gives nullptr.
std::shared_ptr<QuorAnimationToolKit> LoadAnimationToolKit(const std::string& path, int shared,
                                                           int sharedFrames);

// The animation registered under "[" + path + "]", no use counted; nullptr
// when none is.
std::shared_ptr<QuorAnimationToolKit> GetSharedAnimationToolKit(const std::string& path);

}  // namespace ornivel
