// QuorCallable: a base class for objects that receive numbered callbacks
// (Callbacks.h). It attaches its class's handler once per id and counts how
// often the object asked for that id; a derived class acts in OnCallback.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "toolkit/callbacks/Callbacks.h"

namespace ornivel {

// One object's registration for one id.
class QuorCallableCallback {
 public:
  std::int32_t id = 0;
  // AddCallback calls for the id still outstanding.
  std::int32_t refCount = 0;
  // The handler attached for the object; none when the id was not
  // registered (or the object was not held by a shared_ptr).
  std::shared_ptr<QuorCallbackFunctionCall> callback;
};

// Objects must be owned by a std::shared_ptr to be attached: the handler
// entry holds a counted reference to the object, so an attached object stays
// alive until it is detached (by Free, RemoveCallback or ClearCallbacks);
// destroying the last outside reference detaches nothing.
class QuorCallable : public QuorObject {
 public:
  // The class-level handler: for a QuorCallable receiver, what its
  // OnCallback returns for id and data; 0 for any other receiver.
  static std::int32_t CallbackHook(std::int32_t id, const std::shared_ptr<QuorObject>& receiver,
                                   quorCallbackData* data);

  // ClearCallbacks; 0.
  virtual std::int32_t Free();
  // Acts on one callback; 1 ends the pass. This one does nothing and gives 0.
  virtual std::int32_t OnCallback(std::int32_t id, quorCallbackData* data);
  // Registers the object for id: the first call attaches the handler of the
  // object's class, later ones only count. 0.
  virtual std::int32_t AddCallback(std::int32_t id);
  // Takes back one registration for id, or all of them when force is not 0;
  // the last one detaches the handler. Nothing for an id not registered
  // here. 0.
  virtual std::int32_t RemoveCallback(std::int32_t id, std::int32_t force);
  // 1 when the object holds a registration under idText, an id's decimal
  // text ("12" for id 12); else 0.
  virtual std::int32_t HasCallback(const std::string& idText);
  // Detaches every registration of the object, whatever their counts, and
  // drops the map. 0.
  virtual std::int32_t ClearCallbacks();

  // Registrations by the id's decimal text, in sorted text order; none while
  // the object holds no registration.
  std::unique_ptr<std::map<std::string, QuorCallableCallback>> callbacks;

 protected:
  // The handler AddCallback attaches: the CallbackHook of the object's own
  // class. A derived class with a CallbackHook of its own returns it here.
  virtual QuorCallbackFunction ClassCallbackHook() const { return &QuorCallable::CallbackHook; }
};

}  // namespace ornivel
