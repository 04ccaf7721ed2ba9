// The callback ids with their names and handler lists, the walk of one fire,
// and the pool of argument records by nesting depth.
#include "toolkit/callbacks/Callbacks.h"

#include <vector>

#include "platform/state/ModuleState.h"
#include "toolkit/callbacks/Tick.h"

namespace ornivel {

// The handlers of one id in attach order. An entry freed while a pass walks
// the list stays in it, skipped, until the last walk of that list ends: the
// walk steps from node to node, so no node may go while one is walked.
struct QuorCallbackHandlerList {
  std::list<std::shared_ptr<QuorCallbackFunctionCall>> entries;
  int attached = 0;
  int walks = 0;
  bool holdsFreed = false;
};

namespace {

struct CallbackModule {
  // Indexed by id. Each list sits behind its own pointer, so registering an
  // id while a pass runs moves no list that an entry or a walk points into.
  std::vector<std::unique_ptr<QuorCallbackHandlerList>> CallbackHandlerLists;
  std::vector<std::string> CallbackNames;
  std::vector<std::unique_ptr<quorCallbackData>> CallbackDataPool;
  std::int32_t CallbackDepth = 0;
  platform::OnceFlag setUp;
};

// Never destroyed: receivers still attached at exit are not torn down after
// the modules they may use.
CallbackModule& Module() { return platform::ModuleState<CallbackModule>(); }

QuorCallbackHandlerList* HandlerList(std::int32_t id) {
  auto& lists = Module().CallbackHandlerLists;
  if (id < 0 || id >= static_cast<std::int32_t>(lists.size())) {
    return nullptr;
  }
  return lists[static_cast<std::size_t>(id)].get();
}

void EraseFreedEntries(QuorCallbackHandlerList& list) {
  list.entries.remove_if([](const auto& entry) { return !entry->link; });
  list.holdsFreed = false;
}

// Counts one pass in progress, and one walk of its list, for as long as it
// lives; the last walk of a list erases the entries freed during it.
class PassScope {
 public:
  explicit PassScope(QuorCallbackHandlerList& list) : list_(list) {
    ++Module().CallbackDepth;
    ++list_.walks;
  }
  ~PassScope() {
    --Module().CallbackDepth;
    if (--list_.walks == 0 && list_.holdsFreed) {
      EraseFreedEntries(list_);
    }
  }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;

 private:
  QuorCallbackHandlerList& list_;
};

}  // namespace

void quorCallbackData::reset() {
  int1 = int2 = int3 = int4 = int5 = int6 = 0;
  float1 = float2 = float3 = float4 = 0.0;
  string1.clear();
  string2.clear();
  string3.clear();
  string4.clear();
  object1.reset();
  object2.reset();
  object3.reset();
  object4.reset();
  object5.reset();
}

void QuorCallbackFunctionCall::Free() {
  func = nullptr;
  reciever.reset();
  if (!link) {
    return;
  }
  const QuorCallbackLink place = *link;
  link.reset();
  --place.list->attached;
  if (place.list->walks > 0) {
    place.list->holdsFreed = true;
    return;
  }
  // The list's reference may be the last one: keep this entry alive until
  // the function is done with it.
  const std::shared_ptr<QuorCallbackFunctionCall> self = *place.position;
  place.list->entries.erase(place.position);
}

std::int32_t RegisterCallbackId(const std::string& name) {
  InitCallableModule();
  CallbackModule& module = Module();
  const auto id = static_cast<std::int32_t>(module.CallbackNames.size());
  module.CallbackHandlerLists.push_back(std::make_unique<QuorCallbackHandlerList>());
  module.CallbackNames.push_back(name);
  return id;
}

std::shared_ptr<QuorCallbackFunctionCall> AddCallbackFunction(std::int32_t id, QuorCallbackFunction func,
                                                              std::shared_ptr<QuorObject> receiver) {
  QuorCallbackHandlerList* list = HandlerList(id);
  if (list == nullptr || func == nullptr) {
    return nullptr;
  }
  auto entry = std::make_shared<QuorCallbackFunctionCall>();
  entry->func = func;
  entry->reciever = std::move(receiver);
  list->entries.push_back(entry);
  entry->link = QuorCallbackLink{list, std::prev(list->entries.end())};
  ++list->attached;
  return entry;
}

std::int32_t HasCallbackFunctions(std::int32_t id) {
  const QuorCallbackHandlerList* list = HandlerList(id);
  return list != nullptr && list->attached > 0 ? 1 : 0;
}

std::int32_t FireCallback(std::int32_t id, quorCallbackData* data) {
  QuorCallbackHandlerList* list = HandlerList(id);
  if (list == nullptr || list->attached == 0) {
    return 0;
  }
  {
    const PassScope pass(*list);
    // The next node is taken after each call returns: nodes stay in the list
    // while it is walked, so the step is always valid, entries appended
    // meanwhile are reached and freed ones are skipped.
    for (auto node = list->entries.begin(); node != list->entries.end(); ++node) {
      const std::shared_ptr<QuorCallbackFunctionCall> entry = *node;
      if (!entry->link || entry->func == nullptr) {
        continue;
      }
      // Held for the call: the handler may free its own entry and with it
      // the entry's reference to the receiver it is running on.
      const std::shared_ptr<QuorObject> receiver = entry->reciever;
      if (entry->func(id, receiver, data) == 1) {
        break;
      }
    }
  }
  if (data != nullptr) {
    data->reset();
  }
  return 0;
}

std::string GetCallbackName(std::int32_t id) {
  const auto& names = Module().CallbackNames;
  if (id < 0 || id >= static_cast<std::int32_t>(names.size())) {
    return "";
  }
  return names[static_cast<std::size_t>(id)];
}

quorCallbackData* GetCallbackData() {
  CallbackModule& module = Module();
  const auto depth = static_cast<std::size_t>(module.CallbackDepth);
  while (module.CallbackDataPool.size() <= depth) {
    module.CallbackDataPool.push_back(std::make_unique<quorCallbackData>());
  }
  return module.CallbackDataPool[depth].get();
}

std::int32_t CallbackCount() { return static_cast<std::int32_t>(Module().CallbackNames.size()); }

std::int32_t CallbackDepth() { return Module().CallbackDepth; }

void InitCallableModule() {
  // The record pool needs no making: it starts empty and grows by depth.
  platform::RunOnce(Module().setUp, [] { InitTickModule(); });
}

}  // namespace ornivel
