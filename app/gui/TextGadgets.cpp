// Text field, text area and measuring helpers over the Qt widgets.
#include "app/gui/TextGadgets.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "app/gui/GuiExtras.h"
#include "platform/gui/TextLimits.h"

namespace ornivel::app {

namespace {

using platform::GadgetKind;

constexpr std::uint8_t kSpacingInTwentieths = 5;

bool IsText(platform::Gadget* gadget) {
  return gadget != nullptr &&
         (gadget->Kind() == GadgetKind::TextField || gadget->Kind() == GadgetKind::TextArea);
}

// The text area's control, or nullptr for other kinds and without a window.
QTextEdit* TextArea(platform::Gadget* gadget) {
  if (gadget == nullptr || gadget->Kind() != GadgetKind::TextArea) {
    return nullptr;
  }
  return qobject_cast<QTextEdit*>(GadgetNativeWindow(gadget));
}

// What the formatted-text control does with a paragraph-format record: the
// line spacing in twentieths of a line goes to the paragraphs of the
// selection as a proportional line height. false for a record it cannot
// apply.
bool ApplyParagraphFormat(QTextEdit* area, const PARAFORMAT2& format) {
  if (format.cbSize != sizeof(PARAFORMAT2) || format.dwMask != PFM_LINESPACING ||
      format.bLineSpacingRule != kSpacingInTwentieths || format.dyLineSpacing <= 0) {
    return false;
  }
  QTextBlockFormat spacing;
  // Twentieths of a line as a percentage of one line: 20 is 100.
  spacing.setLineHeight(format.dyLineSpacing * 5.0, QTextBlockFormat::ProportionalHeight);
  QTextCursor selection = area->textCursor();
  selection.mergeBlockFormat(spacing);
  return true;
}

}  // namespace

int SetTextReadOnly(platform::Gadget* gadget, int on) {
  if (!IsText(gadget)) {
    return 0;
  }
  QWidget* widget = GadgetNativeWindow(gadget);
  if (auto* field = qobject_cast<QLineEdit*>(widget)) {
    field->setReadOnly(on != 0);
  } else if (auto* area = qobject_cast<QTextEdit*>(widget)) {
    area->setReadOnly(on != 0);
  }
  return 0;
}

int SetTextLimit(platform::Gadget* gadget, int limit) {
  if (IsText(gadget) && GadgetNativeWindow(gadget) != nullptr) {
    platform::SetTextLengthLimit(gadget, limit < 0 ? 0 : limit);
  }
  return 0;
}

int GetTextLimit(platform::Gadget* gadget) {
  if (!IsText(gadget) || GadgetNativeWindow(gadget) == nullptr) {
    return 0;
  }
  return platform::TextLengthLimit(gadget);
}

int SetTextAreaLineSpacing(platform::Gadget* gadget, float lines) {
  QTextEdit* area = TextArea(gadget);
  if (area == nullptr) {
    return 0;
  }
  // A spacing that is no number, or whose twentieths no 32-bit count
  // holds, is no format the area can be given.
  const float twentieths = lines * 20.0f;
  if (!(twentieths >= -2147483648.0f && twentieths < 2147483648.0f)) {
    return 0;
  }
  PARAFORMAT2 format;
  format.cbSize = sizeof(PARAFORMAT2);
  format.dwMask = PFM_LINESPACING;
  format.bLineSpacingRule = kSpacingInTwentieths;
  format.dyLineSpacing = static_cast<std::int32_t>(twentieths);
  return ApplyParagraphFormat(area, format) ? 1 : 0;
}

int ScrollTextAreaToTop(platform::Gadget* gadget) {
  if (QTextEdit* area = TextArea(gadget)) {
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
  }
  return 0;
}

int ScrollTextAreaToBottom(platform::Gadget* gadget) {
  if (QTextEdit* area = TextArea(gadget)) {
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  }
  return 0;
}

int ScrollTextAreaToCaret(platform::Gadget* gadget) {
  if (QTextEdit* area = TextArea(gadget)) {
    area->ensureCursorVisible();
  }
  return 0;
}

std::array<std::int32_t, 2> MeasureGadgetText(platform::Gadget* gadget, const std::string& text,
                                              int width) {
  QWidget* widget = GadgetNativeWindow(gadget);
  if (widget == nullptr) {
    return {0, 0};
  }
  if (gadget->Kind() == GadgetKind::Button) {
    // The button is given the text to measure and its own back, unseen.
    const bool painting = widget->updatesEnabled();
    widget->setUpdatesEnabled(false);
    const std::string kept = gadget->Text();
    gadget->SetText(text);
    const QSize ideal = widget->sizeHint();
    gadget->SetText(kept);
    widget->setUpdatesEnabled(painting);
    return {ideal.width(), ideal.height()};
  }
  const int flags = width > 0 ? Qt::TextWordWrap : 0;
  const QRect needed = QFontMetrics(widget->font())
                           .boundingRect(QRect(0, 0, width > 0 ? width : 0, 0), flags,
                                         QString::fromStdString(text));
  return {needed.x() + needed.width(), needed.y() + needed.height()};
}

int DefaultComboBoxHeight() { return 18; }

int SetComboBoxHeight(platform::Gadget* gadget, int height) {
  QWidget* widget = GadgetNativeWindow(gadget);
  if (widget == nullptr) {
    return 0;
  }
  // The frame around the selection field takes 6 pixels.
  if (qobject_cast<QComboBox*>(widget) != nullptr && height - 6 > 0) {
    widget->resize(widget->width(), height);
  }
  gadget->Redraw();
  return 0;
}

}  // namespace ornivel::app
