// Loading a list of image files at once: the files are read and decoded on
// the workers of a pool, and the images come back in the order of their
// paths, up to the first file that gives none, exactly as loading them one by
// one would give them. Toolkits are made, the module set up and the debug log
// written on the calling thread only. Loading one file is ImageToolKit.h.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/parallel/WorkerPool.h"

namespace ornivel {

class QuorImageToolKit;

struct QuorImageBatch {
  // images[i] is the image of paths[i], for every path before the first that
  // gave none.
  std::vector<std::shared_ptr<QuorImageToolKit>> images;
  // The index of the first path that gave no image; none when all did.
  std::optional<std::size_t> firstFailure;
};

// Loads each path as LoadImageToolKit(path, 0, 0) does: unshared, frame 0.
// The lines the loads log reach DebugLog here, in path order, for the paths
// up to the first failure (the lines of files decoded after it are dropped,
// as those files would not have been read). Files after a failure that a
// worker has not started are not read at all.
QuorImageBatch LoadImageToolKits(const std::vector<std::string>& paths, WorkerPool& pool);

}  // namespace ornivel
