// The table of native handles: id to widget and widget to id.
#include "platform/gui/NativeHandles.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <map>

#include "platform/gui/HandleIds.h"
#include "platform/state/ModuleState.h"

namespace ornivel::platform {

namespace {

struct HandleEntry {
  QPointer<QWidget> widget;
  // The address the id was given for; the pointer above is cleared by Qt
  // once the widget is gone, and the reverse lookup still needs the key.
  const QWidget* address = nullptr;
};

struct HandleTable {
  std::map<std::int32_t, HandleEntry> entries;
  std::map<const QWidget*, std::int32_t> ids;
  std::int32_t last = 0;

  // Withdraws id when it still stands for address.
  void Forget(std::int32_t id, const QWidget* address) {
    auto found = entries.find(id);
    if (found != entries.end() && found->second.address == address) {
      ids.erase(address);
      entries.erase(found);
    }
  }

};

HandleTable& Table() { return ModuleState<HandleTable>(); }

}  // namespace

std::int32_t NativeHandle(QWidget* widget) {
  if (widget == nullptr) {
    return 0;
  }
  HandleTable& table = Table();
  auto known = table.ids.find(widget);
  if (known != table.ids.end()) {
    return known->second;
  }
  const std::int32_t id = NextFreeHandle(table.entries, table.last);
  table.entries.emplace(id, HandleEntry{QPointer<QWidget>(widget), widget});
  table.ids.emplace(widget, id);
  // A widget deleted by Qt itself leaves the table too, so a new widget at
  // the same address never inherits its id.
  const QWidget* address = widget;
  QObject::connect(widget, &QObject::destroyed, [id, address] { Table().Forget(id, address); });
  return id;
}

QWidget* HandleWidget(std::int32_t handle) {
  HandleTable& table = Table();
  auto found = table.entries.find(handle);
  return found != table.entries.end() ? found->second.widget.data() : nullptr;
}

void ReleaseNativeHandles(QWidget* widget) {
  if (widget == nullptr) {
    return;
  }
  HandleTable& table = Table();
  for (auto entry = table.entries.begin(); entry != table.entries.end();) {
    QWidget* held = entry->second.widget.data();
    if (held == nullptr || held == widget || widget->isAncestorOf(held)) {
      table.ids.erase(entry->second.address);
      entry = table.entries.erase(entry);
    } else {
      ++entry;
    }
  }
}

}  // namespace ornivel::platform
