// Numbered callbacks: the toolkit's own notification channel. A module
// registers a callback name once at set-up and keeps the id it gets; handlers
// attach to an id with a receiver object; a sender fills the pooled argument
// record of its nesting depth and fires the id. The receiver base class
// QuorCallable lives in Callable.h, timed ticks in Tick.h.
//
// Everything runs on the GUI thread. Handlers may fire callbacks, attach and
// free entries while a pass runs: a pass never touches a freed entry and
// keeps each handler's receiver alive while that handler runs.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/callbacks/QuorObject.h"

namespace ornivel {

// The argument record of one fire. What each field means is fixed per
// callback id by its sender.
class quorCallbackData : public QuorObject {
 public:
  std::int32_t int1 = 0, int2 = 0, int3 = 0, int4 = 0, int5 = 0, int6 = 0;
  double float1 = 0.0, float2 = 0.0, float3 = 0.0, float4 = 0.0;
  std::string string1, string2, string3, string4;
  std::shared_ptr<QuorObject> object1, object2, object3, object4, object5;

  // Every field back to its default: numbers 0, texts empty, objects
  // released (none).
  void reset();
};

// A handler: called with the callback id, the receiver it was attached with
// and the record (nullptr when the sender gave none). Returning exactly 1
// ends the pass; the handlers after it are not called.
using QuorCallbackFunction = std::int32_t (*)(std::int32_t id, const std::shared_ptr<QuorObject>& receiver,
                                              quorCallbackData* data);

struct QuorCallbackHandlerList;
class QuorCallbackFunctionCall;

// Where an attached entry sits in its id's handler list.
struct QuorCallbackLink {
  QuorCallbackHandlerList* list = nullptr;
  std::list<std::shared_ptr<QuorCallbackFunctionCall>>::iterator position;
};

// One handler attached to one id. The handler list owns it; AddCallbackFunction
// hands the caller a counted reference too, to Free it by.
class QuorCallbackFunctionCall {
 public:
  // The handler; nullptr after Free.
  QuorCallbackFunction func = nullptr;
  // Handed to func on every call. Held counted, so a receiver stays alive
  // while it is attached; none after Free.
  std::shared_ptr<QuorObject> reciever;
  // Its place in the handler list; none once freed.
  std::optional<QuorCallbackLink> link;

  // Detaches the entry: unsets func, releases the receiver and takes the
  // entry out of its handler list in constant time. A pass that is walking
  // the list skips it from then on. A second Free does nothing.
  void Free();
};

// A new id for name: the current CallbackCount, which then grows by 1. The
// callback module's set-up runs first, so "Tick" is always id 0.
std::int32_t RegisterCallbackId(const std::string& name);

// Attaches func with receiver at the end of the id's handler list and returns
// the entry; nullptr (nothing attached) for an id that is not registered or
// a func that is nullptr.
std::shared_ptr<QuorCallbackFunctionCall> AddCallbackFunction(std::int32_t id, QuorCallbackFunction func,
                                                              std::shared_ptr<QuorObject> receiver);

// 1 when the id is registered and has at least one attached handler, else 0.
std::int32_t HasCallbackFunctions(std::int32_t id);

// Calls the id's handlers in the order attached until one returns 1, then
// resets data (when not nullptr). An id that is not registered or has no
// handlers runs nothing and leaves data as the sender filled it. Entries
// attached during the pass are called in it; entries freed before the pass
// reaches them are not; a handler that frees itself does not end the pass.
// Always 0.
std::int32_t FireCallback(std::int32_t id, quorCallbackData* data);

// The name registered for id; "" for an id outside 0 to count - 1.
std::string GetCallbackName(std::int32_t id);

// The pooled record of the current nesting depth (never nullptr). A sender
// takes it, fills it and fires at once; a handler that fires gets the next
// depth's record, so its caller's record stays as it was. Records are reused
// and never freed.
quorCallbackData* GetCallbackData();

// The number of ids registered, which is also the next id.
std::int32_t CallbackCount();

// The number of FireCallback passes in progress.
std::int32_t CallbackDepth();

// The callback module's set-up; runs once (later calls return at once). It
// runs the tick module's set-up (Tick.h), which registers "Tick" as id 0.
void InitCallableModule();

}  // namespace ornivel
