// What the project and make tests do as a user beyond RunningApp.h: choose
// a menu entry by its text, press a window's close box, lay out sprite
// files, and read the remembered settings back from the store.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "platform/gui/Gadget.h"
#include "toolkit/registry/RegistryKey.h"

namespace ornivel::test {

// Chooses the entry of the window's menu bar that shows text ("&Open
// Project"), as a click on it would; a disabled window takes none.
inline void ChooseMenu(platform::Gadget* window, const std::string& text) {
  auto* bar = window->NativeWidget()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  for (QAction* menu : bar->actions()) {
    for (QAction* entry : menu->menu()->actions()) {
      if (entry->text().toStdString() == text) {
        entry->trigger();
        return;
      }
    }
  }
  FAIL() << "no menu entry " << text;
}

// The window's close box, pressed.
inline void PressCloseBox(platform::Gadget* window) { window->NativeWidget()->close(); }

// An opaque PNG of one colour.
inline void WriteSprite(const std::string& path, int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
}

inline constexpr const char* kSettingsKeyPath = "HKEY_CURRENT_USER\\Software\\quor\\ornivel";

// The value as the store holds it now, or nothing when it has none.
inline std::optional<std::string> StoredSetting(const std::string& name) {
  std::unique_ptr<QuorRegistryKey> key = OpenRegistryKey(kSettingsKeyPath);
  if (!key || !key->HasString(name)) return std::nullopt;
  return key->GetString(name);
}

}  // namespace ornivel::test
