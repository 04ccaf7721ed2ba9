// The input tracker: real key and mouse events sent to a window hold
// Windows virtual keys down until they are released, shortcuts included;
// the pointer position is the screen's.
#include "platform/gui/InputState.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <memory>

#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::platform {
namespace {

// Installs the input tracker and gives each test an active window whose line edit holds focus, so
// QTest key events reach a real widget.
class InputState : public test::GuiTest {
 protected:
  void SetUp() override {
    TrackInputState();
    TrackInputState();  // a second call adds no second tracker
    window = std::make_unique<QWidget>();
    field = new QLineEdit(window.get());
    window->show();
    window->activateWindow();
    // Aborts the test if the window never becomes active, since the key events below go to the
    // focused field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    field->setFocus();
  }

  // Owns the window; the line edit is its Qt child and is deleted with it.
  std::unique_ptr<QWidget> window;
  QLineEdit* field = nullptr;
};

// Each row is a Qt key with its modifiers and the Windows virtual key it must hold. Shifted '!'
// holds the digit key '1', keypad 7 holds 103 where the top-row 7 holds '7', and Return and keypad
// Enter both hold 13.
TEST_F(InputState, KeysAreDownFromTheirPressToTheirRelease) {
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int virtualKey;
  } cases[] = {
      {"letter", Qt::Key_A, Qt::NoModifier, 'A'},
      {"shifted letter", Qt::Key_Q, Qt::ShiftModifier, 'Q'},
      {"digit", Qt::Key_7, Qt::NoModifier, '7'},
      {"shifted digit", Qt::Key_Exclam, Qt::ShiftModifier, '1'},
      {"pad digit", Qt::Key_7, Qt::KeypadModifier, 103},
      {"pad slash", Qt::Key_Slash, Qt::KeypadModifier, 111},
      {"slash", Qt::Key_Slash, Qt::NoModifier, 191},
      {"bracket", Qt::Key_BracketLeft, Qt::NoModifier, 219},
      {"function key", Qt::Key_F5, Qt::NoModifier, 116},
      {"F24", Qt::Key_F24, Qt::NoModifier, 135},
      {"return", Qt::Key_Return, Qt::NoModifier, 13},
      {"pad enter", Qt::Key_Enter, Qt::KeypadModifier, 13},
      {"space", Qt::Key_Space, Qt::NoModifier, 32},
      {"delete", Qt::Key_Delete, Qt::NoModifier, 46},
      {"left", Qt::Key_Left, Qt::NoModifier, 37},
      {"escape", Qt::Key_Escape, Qt::NoModifier, 27},
      {"shift", Qt::Key_Shift, Qt::ShiftModifier, 16},
      {"control", Qt::Key_Control, Qt::ControlModifier, 17},
  };
  for (const auto& c : cases) {
    // Checked before the press as well, so a key left down by an earlier row would show here.
    EXPECT_FALSE(VirtualKeyDown(c.virtualKey)) << c.name;
    QTest::keyPress(field, c.key, c.modifiers);
    EXPECT_TRUE(VirtualKeyDown(c.virtualKey)) << c.name;
    QTest::keyRelease(field, c.key, c.modifiers);
    EXPECT_FALSE(VirtualKeyDown(c.virtualKey)) << c.name;
  }
}

// Ctrl+N is taken by the action's shortcut, which fires once, yet both Control (17) and N are
// still recorded as down until released.
TEST_F(InputState, AKeyThatChoosesAShortcutIsDownToo) {
  int triggered = 0;
  auto* action = new QAction(window.get());
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  window->addAction(action);
  QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });

  QTest::keyPress(field, Qt::Key_Control, Qt::ControlModifier);
  QTest::keyPress(field, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(triggered, 1);
  EXPECT_TRUE(VirtualKeyDown(17));
  EXPECT_TRUE(VirtualKeyDown('N'));
  QTest::keyRelease(field, Qt::Key_N, Qt::ControlModifier);
  QTest::keyRelease(field, Qt::Key_Control, Qt::NoModifier);
  EXPECT_FALSE(VirtualKeyDown('N'));
  EXPECT_FALSE(VirtualKeyDown(17));
}

// With Shift let go first, the key pressed as "!" comes back as "1"; the
// physical key (its scan code) lets go of what its press held. The left
// Shift key, told by its key symbol, holds 16 and 160.
TEST_F(InputState, AReleaseLetsGoOfWhatThePressOfTheSameKeyHeld) {
  // Builds each key event by hand so the test chooses its scan code and native key.
  auto send = [this](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, quint32 scanCode,
                     quint32 nativeKey, bool repeat = false) {
    QKeyEvent event(type, key, modifiers, scanCode, nativeKey, 0, QString(), repeat);
    QApplication::sendEvent(field, &event);
  };
  send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 50, 0xffe1);
  EXPECT_TRUE(VirtualKeyDown(16));
  EXPECT_TRUE(VirtualKeyDown(160));
  EXPECT_FALSE(VirtualKeyDown(161));
  // Scan code 10 ties this press to the releases below, which arrive as Key_1 once Shift is up.
  send(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, 10, '!');
  EXPECT_TRUE(VirtualKeyDown('1'));
  send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, 50, 0xffe1);
  EXPECT_FALSE(VirtualKeyDown(16));
  EXPECT_FALSE(VirtualKeyDown(160));
  // A repeat of the held key is no release.
  send(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, 10, '1', true);
  EXPECT_TRUE(VirtualKeyDown('1'));
  send(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, 10, '1');
  EXPECT_FALSE(VirtualKeyDown('1'));
}

// Left, right and middle buttons hold virtual keys 1, 2 and 4 between press and release; 0 matches
// no button and is never down.
TEST_F(InputState, MouseButtonsAreDownFromTheirPressToTheirRelease) {
  const struct {
    Qt::MouseButton button;
    int virtualKey;
  } cases[] = {{Qt::LeftButton, 1}, {Qt::RightButton, 2}, {Qt::MiddleButton, 4}};
  for (const auto& c : cases) {
    QTest::mousePress(field, c.button);
    EXPECT_TRUE(VirtualKeyDown(c.virtualKey)) << c.virtualKey;
    QTest::mouseRelease(field, c.button);
    EXPECT_FALSE(VirtualKeyDown(c.virtualKey)) << c.virtualKey;
  }
  EXPECT_FALSE(VirtualKeyDown(0));
}

// Positions set with QCursor::setPos read back as x, y in screen coordinates, down to the origin.
TEST_F(InputState, PointerPositionIsTheScreens) {
  QCursor::setPos(12, 34);
  EXPECT_EQ(PointerScreenPosition(), (std::array<int, 2>{12, 34}));
  QCursor::setPos(0, 0);
  EXPECT_EQ(PointerScreenPosition(), (std::array<int, 2>{0, 0}));
}

}  // namespace
}  // namespace ornivel::platform
