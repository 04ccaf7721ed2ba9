// Labels, push buttons, check boxes, text fields and text areas over
// their Qt widgets. Only the Qt signals that user actions raise (clicked,
// textEdited, a text area's changes outside code) become events, so changes
// made from code stay silent.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <QTextCursor>
#include <QTextDocument>

#include <limits>

#include "platform/gui/GadgetTree.h"
#include "platform/gui/Gadgets.h"
#include "platform/gui/Panel.h"
#include "platform/gui/TextLimits.h"

namespace ornivel::platform {

namespace {

// A plain-text label that raises no events. Its horizontal alignment comes from LabelAlign, and
// its text always starts at the top edge when the gadget is taller than the text.
class LabelGadget : public Gadget {
 public:
  LabelGadget(QWidget* parentWidget, const std::string& text, LabelAlign align) {
    auto* label = new QLabel(ToQString(text), parentWidget);
    // Without plain-text format, Qt guesses whether the text is rich text, so text that looks like
    // markup could be drawn as formatting instead of shown as typed.
    label->setTextFormat(Qt::PlainText);
    // Centre maps to AlignHCenter and Right to AlignRight; any other LabelAlign value falls
    // through to AlignLeft.
    const Qt::Alignment across = align == LabelAlign::Centre  ? Qt::AlignHCenter
                                 : align == LabelAlign::Right ? Qt::AlignRight
                                                              : Qt::AlignLeft;
    label->setAlignment(across | Qt::AlignTop);
    widget_ = label;
  }

  GadgetKind Kind() const override { return GadgetKind::Label; }
  std::string Text() const override { return FromQString(Label()->text()); }
  void SetText(const std::string& text) override { Label()->setText(ToQString(text)); }

 private:
  QLabel* Label() const { return static_cast<QLabel*>(widget_); }
};

// A push button that raises GadgetAction when the user clicks it; SetText changes only the caption
// and emits nothing.
class ButtonGadget : public Gadget {
 public:
  ButtonGadget(QWidget* parentWidget, const std::string& text) {
    auto* button = new QPushButton(ToQString(text), parentWidget);
    // With both auto-default and default off, pressing Return in a dialog does not press this
    // button, even while it has focus.
    button->setAutoDefault(false);
    button->setDefault(false);
    // Relay() is the context object of the connection, so Qt drops the connection, and with it the
    // lambda holding this, once that object is destroyed.
    QObject::connect(button, &QPushButton::clicked, Relay(),
                     [this] { EmitUserEvent(EventId::GadgetAction); });
    widget_ = button;
  }

  GadgetKind Kind() const override { return GadgetKind::Button; }
  std::string Text() const override { return FromQString(Button()->text()); }
  void SetText(const std::string& text) override { Button()->setText(ToQString(text)); }

 private:
  QPushButton* Button() const { return static_cast<QPushButton*>(widget_); }
};

// A check box whose user clicks raise GadgetAction with the new state as data: 1 for checked and 0
// for unchecked.
class CheckBoxGadget : public Gadget {
 public:
  CheckBoxGadget(QWidget* parentWidget, const std::string& text) {
    auto* box = new QCheckBox(ToQString(text), parentWidget);
    QObject::connect(box, &QCheckBox::clicked, Relay(), [this](bool checked) {
      EmitUserEvent(EventId::GadgetAction, checked ? 1 : 0);
    });
    widget_ = box;
  }

  GadgetKind Kind() const override { return GadgetKind::CheckBox; }
  std::string Text() const override { return FromQString(Box()->text()); }
  void SetText(const std::string& text) override { Box()->setText(ToQString(text)); }
  // State is 1 when checked and 0 otherwise; SetState checks the box for any nonzero value, so 2
  // and -1 both check it.
  int State() const override { return Box()->isChecked() ? 1 : 0; }
  void SetState(int state) override {
    // setChecked does not emit clicked, and the CodeChange also keeps any event the change could
    // raise from reaching EmitUserEvent's callers.
    CodeChange change(*this);
    Box()->setChecked(state != 0);
  }

 private:
  QCheckBox* Box() const { return static_cast<QCheckBox*>(widget_); }
};

// A one-line text field. textEdited fires only on the user's edits, not on setText, so SetText
// stays silent on two counts.
class TextFieldGadget : public Gadget {
 public:
  explicit TextFieldGadget(QWidget* parentWidget) {
    auto* field = new QLineEdit(parentWidget);
    // Files dropped over the field go to its window, as with every gadget.
    field->setAcceptDrops(false);
    QObject::connect(field, &QLineEdit::textEdited, Relay(),
                     [this] { EmitUserEvent(EventId::GadgetAction); });
    widget_ = field;
  }

  GadgetKind Kind() const override { return GadgetKind::TextField; }
  std::string Text() const override { return FromQString(Field()->text()); }
  void SetText(const std::string& text) override {
    CodeChange change(*this);
    Field()->setText(ToQString(text));
  }

  // Qt keeps the limit itself; the largest length stands for none.
  void SetLimit(int limit) {
    CodeChange change(*this);
    Field()->setMaxLength(limit > 0 ? limit : std::numeric_limits<int>::max());
  }
  // A field never given a limit reports Qt's default maximum length (32767), not 0.
  int Limit() const {
    const int limit = Field()->maxLength();
    return limit == std::numeric_limits<int>::max() ? 0 : limit;
  }

 private:
  QLineEdit* Field() const { return static_cast<QLineEdit*>(widget_); }
};

// A plain-text area that cuts the user's typing and pasting to a length limit. The cut removes
// only characters the last change brought in, and an event is raised only when some of that change
// survives the cut.
class TextAreaGadget : public Gadget {
 public:
  explicit TextAreaGadget(QWidget* parentWidget) {
    auto* area = new QTextEdit(parentWidget);
    area->setAcceptDrops(false);
    area->setAcceptRichText(false);
    // Where the last change put its characters, for the limit to cut.
    QObject::connect(area->document(), &QTextDocument::contentsChange, Relay(),
                     [this](int position, int, int added) {
                       lastChangeEnd_ = position + added;
                       lastChangeAdded_ = added;
                     });
    // The area's own changes from code run inside a CodeChange and are not
    // emitted; what is left is the user's typing.
    QObject::connect(area, &QTextEdit::textChanged, Relay(), [this] {
      if (CutToLimit()) {
        EmitUserEvent(EventId::GadgetAction);
      }
    });
    widget_ = area;
  }

  GadgetKind Kind() const override { return GadgetKind::TextArea; }
  std::string Text() const override { return FromQString(Area()->toPlainText()); }
  void SetText(const std::string& text) override {
    CodeChange change(*this);
    Area()->setPlainText(ToQString(text));
  }

  // Treats the whole text as the last change, so the cut takes characters off the end. For
  // example, 15 characters with a limit of 10 have positions 10 to 15 removed. A limit of 0 or
  // below is stored as 0, meaning no limit.
  void SetLimit(int limit) {
    limit_ = limit > 0 ? limit : 0;
    lastChangeEnd_ = Length();
    lastChangeAdded_ = Length();
    CutToLimit();
  }
  int Limit() const { return limit_; }

 private:
  QTextEdit* Area() const { return static_cast<QTextEdit*>(widget_); }
  // The characters of the text, without the document's closing paragraph
  // mark.
  int Length() const { return Area()->document()->characterCount() - 1; }

  // Takes off what the last change brought in beyond the limit; false when
  // that was the whole change, so nothing of it is left to report.
  bool CutToLimit() {
    // Worked example with limit 10: the user pastes "XYZW" after 8 characters, so end is 12, added
    // is 4 and excess is 2. The cut of 2 removes "ZW" and returns true (2 < 4). If the text
    // already had 10 characters and the user types one, the cut of 1 removes it and returns false,
    // so no event is raised.
    const int excess = limit_ > 0 ? Length() - limit_ : 0;
    if (excess <= 0) {
      return true;
    }
    // The cut never exceeds what the last change added, so text that was there before the change
    // stays even when it is over the limit.
    const int cut = std::min(excess, std::max(lastChangeAdded_, 0));
    {
      CodeChange change(*this);
      QTextCursor cursor(Area()->document());
      cursor.setPosition(lastChangeEnd_ - cut);
      cursor.setPosition(lastChangeEnd_, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
    }
    return cut < lastChangeAdded_;
  }

  int limit_ = 0;
  int lastChangeEnd_ = 0;
  int lastChangeAdded_ = 0;
};

}  // namespace

// Raised and Sunken borders map to their panel styles; any other border gives style 0.
Gadget* CreatePanel(int x, int y, int width, int height, Gadget* group, PanelBorder border) {
  const int style = border == PanelBorder::Raised   ? PanelStyleRaised
                    : border == PanelBorder::Sunken ? PanelStyleSunken
                                                    : 0;
  return MakeChildGadget<PanelGadget>(group, x, y, width, height, style);
}

Gadget* CreateLabel(const std::string& text, int x, int y, int width, int height, Gadget* group,
                    LabelAlign align) {
  return MakeChildGadget<LabelGadget>(group, x, y, width, height, text, align);
}

Gadget* CreateButton(const std::string& text, int x, int y, int width, int height,
                     Gadget* group) {
  return MakeChildGadget<ButtonGadget>(group, x, y, width, height, text);
}

Gadget* CreateCheckBox(const std::string& text, int x, int y, int width, int height,
                       Gadget* group) {
  return MakeChildGadget<CheckBoxGadget>(group, x, y, width, height, text);
}

Gadget* CreateTextField(int x, int y, int width, int height, Gadget* group) {
  return MakeChildGadget<TextFieldGadget>(group, x, y, width, height);
}

Gadget* CreateTextArea(int x, int y, int width, int height, Gadget* group) {
  return MakeChildGadget<TextAreaGadget>(group, x, y, width, height);
}

// Proxies are unwrapped first. Gadgets that are neither text fields nor text areas, and a cyclic
// proxy chain (which unwraps to nullptr), are ignored.
void SetTextLengthLimit(Gadget* gadget, int limit) {
  Gadget* real = UnwrapProxyGadget(gadget);
  if (auto* field = dynamic_cast<TextFieldGadget*>(real)) {
    field->SetLimit(limit);
  } else if (auto* area = dynamic_cast<TextAreaGadget*>(real)) {
    area->SetLimit(limit);
  }
}

// Returns 0 both for an unlimited field or area and for any other kind of gadget, so a 0 result
// alone does not tell the two apart.
int TextLengthLimit(Gadget* gadget) {
  Gadget* real = UnwrapProxyGadget(gadget);
  if (auto* field = dynamic_cast<TextFieldGadget*>(real)) {
    return field->Limit();
  }
  if (auto* area = dynamic_cast<TextAreaGadget*>(real)) {
    return area->Limit();
  }
  return 0;
}

}  // namespace ornivel::platform
