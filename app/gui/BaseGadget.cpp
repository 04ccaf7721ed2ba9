// QuorBaseGadget: its handler entries per callback id, the counted lock and
// paint lock, translation on "Translate Language", and its clean-up.
#include "app/gui/BaseGadget.h"

#include <utility>

#include "app/gui/GuiExtras.h"
#include "platform/gui/GuiDriver.h"
#include "platform/state/ModuleState.h"
#include "platform/text/TextConvert.h"
#include "toolkit/xml/Language.h"

namespace ornivel::app {

namespace {

struct BaseGadgetModule {
  platform::OnceFlag setUp;
};

BaseGadgetModule& Module() { return platform::ModuleState<BaseGadgetModule>(); }

// The callbacks map is keyed by this decimal text, so HasCallback must be given the same text, as
// SetTranslation does with IdText(languageId).
std::string IdText(std::int32_t id) { return platform::IntToText(id); }

}  // namespace

std::int32_t QuorBaseGadget::CallbackHook(std::int32_t id, const std::shared_ptr<QuorObject>& receiver,
                                          quorCallbackData* data) {
  auto* gadget = dynamic_cast<QuorBaseGadget*>(receiver.get());
  return gadget != nullptr ? gadget->OnCallback(id, data) : 0;
}

void QuorBaseGadget::Cleanup() {
  // The handler entries may hold the last references to this gadget; it
  // stays alive until its clean-up is done.
  const std::shared_ptr<QuorObject> self = weak_from_this().lock();
  ClearCallbacks();
  OnFree();
  platform::ProxyGadget::Cleanup();
}

std::optional<platform::GuiEvent> QuorBaseGadget::OnEvent(const platform::GuiEvent& event) { return event; }

std::int32_t QuorBaseGadget::OnCallback(std::int32_t id, quorCallbackData*) {
  // The translate check means a "Translate Language" handler attached by AddCallback alone, with
  // translation off, never runs OnTranslate.
  if (id == TranslateLanguageId() && translate == 1) {
    OnTranslate();
  }
  return 0;
}

std::int32_t QuorBaseGadget::OnLock() { return 0; }
std::int32_t QuorBaseGadget::OnUnlock() { return 0; }
std::int32_t QuorBaseGadget::OnLockPaint() { return 0; }

std::int32_t QuorBaseGadget::OnUnlockPaint() {
  // Called once the native window redraws again, so whatever changed while the paint lock held
  // redrawing back gets drawn.
  Redraw();
  return 0;
}

std::int32_t QuorBaseGadget::OnTranslate() { return 0; }
std::int32_t QuorBaseGadget::OnFree() { return 0; }

std::int32_t QuorBaseGadget::Lock() {
  // Ignoring Lock while OnUnlock runs lets OnUnlock call Lock and Unlock without nesting a new
  // lock inside the release.
  if (unlocking == 1) {
    return 0;
  }
  if (lockCount == 0) {
    OnLock();
  }
  ++lockCount;
  return 0;
}

std::int32_t QuorBaseGadget::Unlock() {
  if (unlocking == 1 || lockCount <= 0) {
    return 0;
  }
  if (lockCount > 1) {
    --lockCount;
    return 0;
  }
  // Example: Lock twice gives lockCount 2; the first Unlock leaves 1; the second sets unlocking,
  // runs OnUnlock with lockCount still 1, then clears both.
  unlocking = 1;
  OnUnlock();
  unlocking = 0;
  lockCount = 0;
  return 0;
}

std::int32_t QuorBaseGadget::LockPaint() {
  if (paintLock > 0) {
    ++paintLock;
    return 0;
  }
  // paintLock is set only when SuspendRedraw gives non-zero; otherwise it stays 0 and the matching
  // UnlockPaint does nothing.
  if (SuspendRedraw(this) != 0) {
    paintLock = 1;
    OnLockPaint();
  }
  return 0;
}

std::int32_t QuorBaseGadget::UnlockPaint() {
  if (paintLock <= 0) {
    return 0;
  }
  // Example: two LockPaint calls give 2; the first UnlockPaint leaves 1 and draws nothing; the
  // second resumes redrawing and runs OnUnlockPaint.
  if (--paintLock == 0) {
    ResumeRedraw(this);
    OnUnlockPaint();
  }
  return 0;
}

std::int32_t QuorBaseGadget::AddCallback(std::int32_t id) {
  std::string key = IdText(id);
  if (callbacks.count(key) > 0) {
    return 0;
  }
  // The handler entry holds this counted reference, which keeps the gadget alive while it stays
  // attached; a gadget not owned by a std::shared_ptr gets none and attaches nothing.
  std::shared_ptr<QuorObject> self = weak_from_this().lock();
  if (!self) {
    return 0;
  }
  // Only an entry actually returned is kept, so a failed attach leaves HasCallback at 0 and a
  // later AddCallback tries again.
  if (auto entry = AddCallbackFunction(id, ClassCallbackHook(), std::move(self))) {
    callbacks.emplace(std::move(key), std::move(entry));
  }
  return 0;
}

std::int32_t QuorBaseGadget::RemoveCallback(std::int32_t id) {
  const auto found = callbacks.find(IdText(id));
  if (found == callbacks.end()) {
    return 0;
  }
  // Out of the map before it is freed: the entry may hold the last
  // reference to this gadget, so the map must be done with first.
  const std::shared_ptr<QuorCallbackFunctionCall> entry = std::move(found->second);
  callbacks.erase(found);
  entry->Free();
  return 0;
}

std::int32_t QuorBaseGadget::HasCallback(const std::string& idText) {
  return callbacks.count(idText) > 0 ? 1 : 0;
}

std::int32_t QuorBaseGadget::ClearCallbacks() {
  // Out of the map first, as in RemoveCallback; freed in key order.
  const std::shared_ptr<QuorObject> self = weak_from_this().lock();
  std::map<std::string, std::shared_ptr<QuorCallbackFunctionCall>> entries;
  // The swap empties the member map before any entry is freed, so code run by a Free sees no
  // handlers left.
  entries.swap(callbacks);
  for (auto& [key, entry] : entries) {
    entry->Free();
  }
  return 0;
}

std::int32_t QuorBaseGadget::SetTranslation(std::int32_t on, const std::string& id, const std::string& params) {
  // The flag is normalised so any non-zero on compares equal to a translate of 1.
  const std::int32_t flag = on != 0 ? 1 : 0;
  if (flag == translate && id == translateId) {
    return 0;
  }
  const std::int32_t languageId = TranslateLanguageId();
  if (flag == 0) {
    translate = 0;
    translateId.clear();
    translateParams.clear();
    if (HasCallback(IdText(languageId)) == 1) {
      RemoveCallback(languageId);
    }
    return 0;
  }
  translate = 1;
  translateId = id;
  translateParams = params;
  if (HasCallback(IdText(languageId)) == 0) {
    AddCallback(languageId);
  }
  // OnTranslate runs after the new id and parameters are stored, so it reads them.
  OnTranslate();
  return 0;
}

void BaseGadgetModuleInit() {
  platform::RunOnce(Module().setUp, [] {
    platform::InitGuiDriver();
    InitCallableModule();
    InitLanguageModule();
    GuiExtrasModuleInit();
  });
}

}  // namespace ornivel::app
