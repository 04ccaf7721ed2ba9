// GUI events without the GUI: the event record, the chain of emit hooks
// every emitted event passes through (higher priority first), and the event
// queue at the end of that chain. Free of Qt, so the toolkit can hook the
// chain; the waits that run the Qt event loop live in platform/gui/Events.h,
// the gadgets that emit events beside it, the timers in TimerService.h.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ornivel::platform {

// Anything that can be the source of an event: every gadget and every timer.
class EventSource {
 public:
  virtual ~EventSource() = default;
};

// The object attached to a list item or to an event, shared by reference
// count. Compared by the object it points to, so items are found by it.
using GadgetExtra = std::shared_ptr<void>;

enum class EventId : int {
  None = 0,
  // A push button pressed, a check box clicked (datum: its new state 0/1), a
  // text field edited by the user (every edit), a combo box item chosen
  // (datum: its index), a list item activated by double click or Enter
  // (datum: its index).
  GadgetAction = 1,
  // The user changed a list box's selection (datum: the selected index, -1
  // unless exactly one item is selected).
  GadgetSelect = 2,
  // The close box of a window was pressed. The window stays open: only
  // freeing or hiding it from code closes it.
  WindowClose = 3,
  // Files were dropped on a window that accepts them: text holds their
  // paths, one per line, separated by "\n".
  FilesDropped = 4,
  // A timer ticked (datum: the number of ticks so far). Its id is the one
  // the tick module compares events with.
  TimerTick = 0x801,
  // A menu entry was chosen (source: the menu entry, datum: its tag, extra:
  // the object given to the pop-up that showed it, none for a menu bar).
  MenuAction = 0x8001,
};

struct GuiEvent {
  EventId id = EventId::None;
  EventSource* source = nullptr;
  int data = 0;
  GadgetExtra extra;
  std::string text;
};

// A hook on the chain of emitted events. It returns the event to hand on to
// the hooks after it (unchanged or altered), or nothing to consume it: the
// hooks after it and the queue then never see it.
using EmitEventHook = std::function<std::optional<GuiEvent>(const GuiEvent& event)>;

// Priority of the queue's own hook, the last on the chain: it queues every
// event that reaches it and consumes it.
inline constexpr int kEventQueuePriority = -10000;

// Adds a hook to the chain and returns its id. Hooks run by priority, higher
// first; among equal priorities those added earlier run first. A hook may add
// or remove hooks while it runs: a hook removed during a pass is not called
// later in that pass, one added joins from the next event on.
int AddEmitEventHook(int priority, EmitEventHook hook);

// Removes the hook with that id; nothing for an id that is not on the chain.
// The queue's own hook cannot be removed.
void RemoveEmitEventHook(int hookId);

// Passes an event down the chain of hooks. Gadgets, menus and timers call
// this for user actions; code may emit events of its own.
void EmitEvent(const GuiEvent& event);

// The oldest queued event, taken off the queue, or nothing when none is
// queued. Does not run the event loop.
std::optional<GuiEvent> NextQueuedEvent();

// True while at least one event waits in the queue.
bool HasQueuedEvent();

// How many events have been emitted so far (consumed ones included); a wait
// compares it to tell that the hooks have run.
long EmittedEventCount();

}  // namespace ornivel::platform
