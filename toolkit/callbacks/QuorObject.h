// QuorObject: the root of the objects that the callback and tick modules hand
// around by counted reference: callback receivers and the objects of an
// argument record. Any such object can give out a counted reference to itself.
#pragma once

#include <memory>

namespace ornivel {

class QuorObject : public std::enable_shared_from_this<QuorObject> {
 public:
  QuorObject() = default;
  virtual ~QuorObject() = default;
  QuorObject(const QuorObject&) = delete;
  QuorObject& operator=(const QuorObject&) = delete;
};

}  // namespace ornivel
