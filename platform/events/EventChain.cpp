// The chain of emit hooks and the event queue at its end.
#include "platform/events/EventChain.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/state/ModuleState.h"

namespace ornivel::platform {

namespace {

struct HookEntry {
  int id;
  int priority;
  EmitEventHook hook;
};

struct EventChainModule {
  // Kept in calling order: priority descending, then by id (the order added).
  std::vector<HookEntry> hooks;
  std::deque<GuiEvent> queue;
  int nextHookId = 1;
  long emittedCount = 0;
  OnceFlag queueHookAdded;
  int queueHookId = 0;
};

EventChainModule& Module() { return ModuleState<EventChainModule>(); }

std::vector<HookEntry>& Hooks() { return Module().hooks; }

std::deque<GuiEvent>& Queue() { return Module().queue; }

// The queue's own hook is added on first use of the chain, so it is there
// whatever the order of static set-up.
int QueueHookId() {
  EventChainModule& module = Module();
  RunOnce(module.queueHookAdded, [&module] {
    module.queueHookId = module.nextHookId++;
    module.hooks.push_back({module.queueHookId, kEventQueuePriority, [](const GuiEvent& event) {
                              Queue().push_back(event);
                              return std::optional<GuiEvent>();
                            }});
  });
  return module.queueHookId;
}

const HookEntry* FindHook(int hookId) {
  for (const HookEntry& entry : Hooks()) {
    if (entry.id == hookId) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace

int AddEmitEventHook(int priority, EmitEventHook hook) {
  QueueHookId();
  auto& hooks = Hooks();
  const int id = Module().nextHookId++;
  // After every hook of higher or equal priority: equal ones added earlier
  // stay ahead.
  auto place = std::find_if(hooks.begin(), hooks.end(),
                            [priority](const HookEntry& entry) { return entry.priority < priority; });
  hooks.insert(place, HookEntry{id, priority, std::move(hook)});
  return id;
}

void RemoveEmitEventHook(int hookId) {
  if (hookId == QueueHookId()) {
    return;
  }
  auto& hooks = Hooks();
  hooks.erase(std::remove_if(hooks.begin(), hooks.end(),
                             [hookId](const HookEntry& entry) { return entry.id == hookId; }),
              hooks.end());
}

void EmitEvent(const GuiEvent& event) {
  QueueHookId();
  ++Module().emittedCount;
  // The ids are taken before the pass: hooks may add and remove hooks while
  // they run, and each is looked up again before it is called.
  std::vector<int> order;
  for (const HookEntry& entry : Hooks()) {
    order.push_back(entry.id);
  }
  std::optional<GuiEvent> current = event;
  for (int id : order) {
    const HookEntry* entry = FindHook(id);
    if (entry == nullptr) {
      continue;
    }
    // A copy, so a hook that removes itself does not destroy the function
    // it is running in.
    EmitEventHook hook = entry->hook;
    current = hook(*current);
    if (!current) {
      return;
    }
  }
}

std::optional<GuiEvent> NextQueuedEvent() {
  auto& queue = Queue();
  if (queue.empty()) {
    return std::nullopt;
  }
  GuiEvent event = std::move(queue.front());
  queue.pop_front();
  return event;
}

bool HasQueuedEvent() { return !Queue().empty(); }

long EmittedEventCount() { return Module().emittedCount; }

}  // namespace ornivel::platform
