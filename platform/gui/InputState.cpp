// The application-wide tracker of held keys and mouse buttons, and the
// pointer position.
#include "platform/gui/InputState.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <map>
#include <set>
#include <vector>

#include "platform/state/ModuleState.h"

namespace ornivel::platform {

namespace {

// Windows virtual-key codes of keys that are not letters or digits.
const std::map<int, int>& VirtualKeysOfQtKeys() {
  static const std::map<int, int> keys = {
      {Qt::Key_Backspace, 8},   {Qt::Key_Tab, 9},          {Qt::Key_Backtab, 9},
      {Qt::Key_Clear, 12},      {Qt::Key_Return, 13},      {Qt::Key_Enter, 13},
      {Qt::Key_Shift, 16},      {Qt::Key_Control, 17},     {Qt::Key_Alt, 18},
      {Qt::Key_AltGr, 18},      {Qt::Key_Pause, 19},       {Qt::Key_CapsLock, 20},
      {Qt::Key_Escape, 27},     {Qt::Key_Space, 32},       {Qt::Key_PageUp, 33},
      {Qt::Key_PageDown, 34},   {Qt::Key_End, 35},         {Qt::Key_Home, 36},
      {Qt::Key_Left, 37},       {Qt::Key_Up, 38},          {Qt::Key_Right, 39},
      {Qt::Key_Down, 40},       {Qt::Key_Select, 41},      {Qt::Key_Execute, 43},
      {Qt::Key_Print, 44},      {Qt::Key_Insert, 45},      {Qt::Key_Delete, 46},
      {Qt::Key_Help, 47},       {Qt::Key_Meta, 91},        {Qt::Key_Menu, 93},
      {Qt::Key_NumLock, 144},   {Qt::Key_ScrollLock, 145},
      // Punctuation by its key on a US layout, shifted or not.
      {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186},      {Qt::Key_Equal, 187},
      {Qt::Key_Plus, 187},      {Qt::Key_Comma, 188},      {Qt::Key_Less, 188},
      {Qt::Key_Minus, 189},     {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},
      {Qt::Key_Greater, 190},   {Qt::Key_Slash, 191},      {Qt::Key_Question, 191},
      {Qt::Key_QuoteLeft, 192}, {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219},
      {Qt::Key_BraceLeft, 219}, {Qt::Key_Backslash, 220},  {Qt::Key_Bar, 220},
      {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},
      {Qt::Key_QuoteDbl, 222},
      // The shifted digits of a US layout are their digit keys.
      {Qt::Key_Exclam, '1'},    {Qt::Key_At, '2'},         {Qt::Key_NumberSign, '3'},
      {Qt::Key_Dollar, '4'},    {Qt::Key_Percent, '5'},    {Qt::Key_AsciiCircum, '6'},
      {Qt::Key_Ampersand, '7'}, {Qt::Key_Asterisk, '8'},   {Qt::Key_ParenLeft, '9'},
      {Qt::Key_ParenRight, '0'},
  };
  return keys;
}

// The keys of the numeric pad that are not digits.
const std::map<int, int>& VirtualKeysOfPadKeys() {
  static const std::map<int, int> keys = {
      {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Comma, 108},
      {Qt::Key_Minus, 109},    {Qt::Key_Period, 110}, {Qt::Key_Slash, 111},
      {Qt::Key_Enter, 13},
  };
  return keys;
}

// The left and right modifier keys, told apart by the key symbols that the
// X11 and Wayland platforms give as native virtual keys.
const std::map<quint32, int>& SidedModifiers() {
  static const std::map<quint32, int> keys = {
      {0xffe1, 160}, {0xffe2, 161}, {0xffe3, 162}, {0xffe4, 163}, {0xffe9, 164}, {0xffea, 165},
      {0xfe03, 165},  // AltGr is the right Alt key
  };
  return keys;
}

int Lookup(const std::map<int, int>& keys, int key) {
  const auto found = keys.find(key);
  return found == keys.end() ? 0 : found->second;
}

// The virtual keys that a key event's key holds down: none for a key
// without a code, two for a modifier whose side is known.
std::vector<int> VirtualKeysOf(const QKeyEvent& event) {
  const int key = event.key();
  const bool pad = event.modifiers().testFlag(Qt::KeypadModifier);
  int code = 0;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    code = key;  // Qt's letter keys are the ASCII codes of the upper-case letters
  } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    code = pad ? 96 + (key - Qt::Key_0) : key;
  } else if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
    code = 112 + (key - Qt::Key_F1);
  } else {
    code = pad ? Lookup(VirtualKeysOfPadKeys(), key) : 0;
    if (code == 0) code = Lookup(VirtualKeysOfQtKeys(), key);
  }
  std::vector<int> codes;
  if (code != 0) codes.push_back(code);
  const auto sided = SidedModifiers().find(event.nativeVirtualKey());
  if (sided != SidedModifiers().end()) codes.push_back(sided->second);
  return codes;
}

int VirtualKeyOfButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    case Qt::XButton1: return 5;
    case Qt::XButton2: return 6;
    default: return 0;
  }
}

class InputStateTracker : public QObject {
 public:
  bool IsDown(int virtualKey) const { return down_.count(virtualKey) != 0; }

 protected:
  // Watches every event of the application and lets each go on unchanged.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      // A key that chooses a shortcut arrives only as a shortcut override.
      case QEvent::ShortcutOverride:
      case QEvent::KeyPress:
        KeyPressed(*static_cast<QKeyEvent*>(event));
        break;
      case QEvent::KeyRelease:
        KeyReleased(*static_cast<QKeyEvent*>(event));
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (const int button = VirtualKeyOfButton(static_cast<QMouseEvent*>(event)->button())) {
          down_.insert(button);
        }
        break;
      case QEvent::MouseButtonRelease:
        down_.erase(VirtualKeyOfButton(static_cast<QMouseEvent*>(event)->button()));
        break;
      case QEvent::ApplicationStateChange:
        if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
          down_.clear();
          keysOfScanCode_.clear();
        }
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void KeyPressed(const QKeyEvent& event) {
    const std::vector<int> keys = VirtualKeysOf(event);
    down_.insert(keys.begin(), keys.end());
    if (event.nativeScanCode() != 0 && !keys.empty()) keysOfScanCode_[event.nativeScanCode()] = keys;
  }

  // The release of a key lets go of what its press held, found by the
  // physical key: with Shift let go first, "1" is pressed as "!" and
  // released as "1". Repeats of a held key are no release.
  void KeyReleased(const QKeyEvent& event) {
    if (event.isAutoRepeat()) return;
    for (const int key : VirtualKeysOf(event)) down_.erase(key);
    const auto pressed = keysOfScanCode_.find(event.nativeScanCode());
    if (pressed == keysOfScanCode_.end()) return;
    for (const int key : pressed->second) down_.erase(key);
    keysOfScanCode_.erase(pressed);
  }

  std::set<int> down_;
  std::map<quint32, std::vector<int>> keysOfScanCode_;
};

struct InputStateModule {
  // Owned by the application object; nullptr once it went, or before.
  InputStateTracker* tracker = nullptr;
};

InputStateModule& Module() { return ModuleState<InputStateModule>(); }

}  // namespace

void TrackInputState() {
  InputStateModule& module = Module();
  if (module.tracker != nullptr || QCoreApplication::instance() == nullptr) return;
  // Owned by the application object, so it goes with it.
  module.tracker = new InputStateTracker;
  module.tracker->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(module.tracker);
  QObject::connect(module.tracker, &QObject::destroyed, [] { Module().tracker = nullptr; });
}

bool VirtualKeyDown(int virtualKey) {
  const InputStateTracker* tracker = Module().tracker;
  return tracker != nullptr && tracker->IsDown(virtualKey);
}

std::optional<std::array<int, 2>> PointerScreenPosition() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return std::nullopt;
  const QPoint position = QCursor::pos();
  return std::array<int, 2>{position.x(), position.y()};
}

}  // namespace ornivel::platform
