// TExportResult: the outcome of making one atlas, as the results window
// lists it. The application creates and keeps these; the make pipeline
// fills the message through a reference.
#pragma once

#include <memory>
#include <string>

#include "engine/build/Atlas.h"

namespace ornivel {

struct TExportResult {
  // The atlas made; nullptr by default.
  std::shared_ptr<TAtlas> atlas;
  // "Success!" or the failure text.
  std::string message;
  // 1 when the make succeeded.
  int success = 0;
};

}  // namespace ornivel
