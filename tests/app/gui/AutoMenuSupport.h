// What the auto-menu tests share: a fixture that sets the module up and
// cleans up every menu a test keeps, and a receiver of "Auto Menu Action"
// that copies each record it gets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/AutoMenu.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::test {

class AutoMenuTest : public GuiTest {
 protected:
  void SetUp() override { app::AutoMenuModuleInit(); }
  void TearDown() override {
    for (const auto& menu : menus_) {
      menu->Cleanup();
    }
    menus_.clear();
    GuiTest::TearDown();
  }

  // Cleaned up when the test ends; returns the menu.
  template <class Menu>
  std::shared_ptr<Menu> Keep(std::shared_ptr<Menu> menu) {
    menus_.push_back(menu);
    return menu;
  }

 private:
  std::vector<std::shared_ptr<app::QuorAutoMenu>> menus_;
};

// One "Auto Menu Action" as its receivers saw it.
struct ActionRecord {
  std::shared_ptr<QuorObject> menu;
  std::shared_ptr<QuorObject> item;
  std::shared_ptr<QuorObject> extra;
  std::string path;
  std::string value;
};

// Attached to "Auto Menu Action" while it lives.
class ActionRecorder {
 public:
  ActionRecorder() : receiver_(std::make_shared<Receiver>()) {
    entry_ = AddCallbackFunction(app::AutoMenuActionId(), &ActionRecorder::Handler, receiver_);
  }
  ~ActionRecorder() {
    if (entry_) {
      entry_->Free();
    }
  }
  ActionRecorder(const ActionRecorder&) = delete;
  ActionRecorder& operator=(const ActionRecorder&) = delete;

  const std::vector<ActionRecord>& Records() const { return receiver_->records; }

 private:
  struct Receiver : QuorObject {
    std::vector<ActionRecord> records;
  };
  static std::int32_t Handler(std::int32_t, const std::shared_ptr<QuorObject>& receiver, quorCallbackData* data) {
    static_cast<Receiver&>(*receiver).records.push_back(
        {data->object1, data->object2, data->object3, data->string1, data->string2});
    return 0;
  }

  std::shared_ptr<Receiver> receiver_;
  std::shared_ptr<QuorCallbackFunctionCall> entry_;
};

}  // namespace ornivel::test
