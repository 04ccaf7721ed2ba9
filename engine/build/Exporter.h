// TExporter: what every description format answers and does. The formats
// themselves live in engine/exporters; the registry that names them is in
// MakeState.h.
#pragma once

#include <string>

namespace ornivel {

struct TAtlas;
class QuorPacker;

class TExporter {
 public:
  virtual ~TExporter() = default;

  // 1 when the format can describe several pages.
  virtual int CanSplit() const = 0;
  // 1 when the format can describe trimmed images (their place within the
  // image as loaded).
  virtual int CanTrim() const = 0;
  // forDialog 1: a file-requester filter, label ":" extension, such as
  // "Generic XML File:xml". forDialog 0: the bare lower-case extension
  // without dot, such as "xml".
  virtual std::string GetExtension(int forDialog) const = 0;
  // Writes the page images and the description file for the layout the
  // packer found, walking the make's imported images in list order, and
  // replaces an earlier make's atlas at the destination whole. 1 and the
  // message untouched on success; 0 with the message set to the reason on
  // failure, the earlier atlas then left as it was.
  virtual int SaveAtlas(const TAtlas& atlas, const QuorPacker& packer, std::string& message) = 0;
};

}  // namespace ornivel
