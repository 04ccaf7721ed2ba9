// QuorBaseGadget: the base of the GUI helper modules' own gadgets. A proxy
// gadget of the GUI layer (it stands in for another gadget and hands the
// ordinary operations on to it) that also receives numbered callbacks
// (toolkit/callbacks), keeps a nesting lock and a nesting paint lock, and
// re-reads its texts when a language is loaded. The auto menu (AutoMenu.h)
// derives from it; the gadgets it stands in for are platform/gui's.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/gui/Gadget.h"
#include "toolkit/callbacks/Callbacks.h"

namespace ornivel::app {

// Owned by a std::shared_ptr: while a handler is attached for it, the
// handler's entry holds a counted reference to the gadget, so an attached
// gadget lives until Cleanup (or RemoveCallback, ClearCallbacks) detaches
// it. Destroying the gadget detaches nothing.
class QuorBaseGadget : public platform::ProxyGadget, public QuorObject {
 public:
  explicit QuorBaseGadget(platform::Gadget* proxy = nullptr) : platform::ProxyGadget(proxy) {}

  // The handler AddCallback attaches: for a QuorBaseGadget receiver, what its
  // OnCallback returns for id and data; 0 for any other receiver.
  static std::int32_t CallbackHook(std::int32_t id, const std::shared_ptr<QuorObject>& receiver,
                                   quorCallbackData* data);

  // ClearCallbacks, then OnFree, then the proxy's clean-up, which frees the
  // gadget this one stands in for.
  void Cleanup() override;

  // An event that reached this gadget: returned to hand it on, nothing to
  // consume it. This one hands every event on.
  virtual std::optional<platform::GuiEvent> OnEvent(const platform::GuiEvent& event);
  // Acts on a callback; 1 ends the callback pass. On "Translate Language"
  // while translation is on it runs OnTranslate; 0 for every id.
  virtual std::int32_t OnCallback(std::int32_t id, quorCallbackData* data);
  // What derived classes do when the first lock is taken, the last lock
  // given back, the first paint lock taken, the last paint lock given back,
  // a language loaded, and the gadget cleaned up. These do nothing and give
  // 0, except OnUnlockPaint, which asks for a redraw of the gadget.
  virtual std::int32_t OnLock();
  virtual std::int32_t OnUnlock();
  virtual std::int32_t OnLockPaint();
  virtual std::int32_t OnUnlockPaint();
  virtual std::int32_t OnTranslate();
  virtual std::int32_t OnFree();

  // One more lock; the first runs OnLock (which still reads lockCount 0).
  // Ignored while OnUnlock runs. 0.
  virtual std::int32_t Lock();
  // One lock less; the last runs OnUnlock, during which lockCount reads 1
  // and every Lock and Unlock is ignored, and leaves lockCount 0. Nothing
  // when the gadget is not locked. 0.
  virtual std::int32_t Unlock();
  // One more paint lock; the first stops the redrawing of the gadget's
  // native window, then runs OnLockPaint. 0.
  virtual std::int32_t LockPaint();
  // One paint lock less; the last lets the native window redraw again, then
  // runs OnUnlockPaint. Nothing without a paint lock. 0.
  virtual std::int32_t UnlockPaint();

  // Attaches the gadget's class handler to id and keeps its entry under the
  // id's decimal text. One handler per id: nothing when the gadget holds one
  // for id already, or when id is not registered (or the gadget is not
  // owned by a std::shared_ptr). 0.
  virtual std::int32_t AddCallback(std::int32_t id);
  // Detaches the handler kept for id; nothing when there is none. 0.
  virtual std::int32_t RemoveCallback(std::int32_t id);
  // 1 when a handler is kept under idText (an id's decimal text), else 0.
  virtual std::int32_t HasCallback(const std::string& idText);
  // Detaches every kept handler in key order; the map stays, empty. 0.
  virtual std::int32_t ClearCallbacks();

  // Translation on (on not 0) with the sentence id and parameters the
  // gadget's OnTranslate reads: attaches to "Translate Language" once and
  // runs OnTranslate at once. Off: detaches, clears id and parameters and
  // runs nothing. A call with the same flag and id as now changes nothing,
  // whatever its parameters. 0.
  virtual std::int32_t SetTranslation(std::int32_t on, const std::string& id, const std::string& params);

  // The handler entries kept per id, under the id's decimal text.
  std::map<std::string, std::shared_ptr<QuorCallbackFunctionCall>> callbacks;
  // Paint locks held.
  std::int32_t paintLock = 0;
  // Locks held.
  std::int32_t lockCount = 0;
  // 1 while OnUnlock runs.
  std::int32_t unlocking = 0;
  // 1 while translation is on.
  std::int32_t translate = 0;
  // The sentence id of the gadget's text, for OnTranslate.
  std::string translateId;
  // The parameter text for Translate, for OnTranslate.
  std::string translateParams;

 protected:
  // The handler AddCallback attaches: the CallbackHook of the gadget's own
  // class. A derived class with a CallbackHook of its own returns it here.
  virtual QuorCallbackFunction ClassCallbackHook() const { return &QuorBaseGadget::CallbackHook; }
};

// The base-gadget module's set-up; runs once (later calls return at once).
// Sets up the GUI driver, the callback module, the language module (which
// registers "Translate Language") and the GUI extras.
void BaseGadgetModuleInit();

}  // namespace ornivel::app
