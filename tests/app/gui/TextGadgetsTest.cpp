// Text field and text area helpers read back from the Qt controls: read-only,
// limits (0 lifts them), line spacing, scrolling, measuring, combo heights.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <limits>

#include "app/gui/GuiExtras.h"
#include "app/gui/TextGadgets.h"
#include "platform/gui/Gadgets.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::app {
namespace {

using platform::Gadget;

class TextGadgets : public test::GuiTest {
 protected:
  void SetUp() override {
    GuiExtrasModuleInit();
    window = platform::CreateWindow("W", 0, 0, 500, 400, nullptr, platform::WindowTitleBar);
    field = platform::CreateTextField(5, 5, 200, 22, window);
    area = platform::CreateTextArea(5, 30, 200, 80, window);
    button = platform::CreateButton("Browse", 5, 120, 80, 24, window);
    combo = platform::CreateComboBox(5, 150, 120, DefaultComboBoxHeight(), window);
  }

  QLineEdit* Field() const { return static_cast<QLineEdit*>(field->NativeWidget()); }
  QTextEdit* Area() const { return static_cast<QTextEdit*>(area->NativeWidget()); }

  Gadget* window = nullptr;
  Gadget* field = nullptr;
  Gadget* area = nullptr;
  Gadget* button = nullptr;
  Gadget* combo = nullptr;
};

// Read-only is checked both through the Qt flag and by typing; clearing it on the field lets
// typing through again, and a button, which has no text to guard, makes SetTextReadOnly return 0.
TEST_F(TextGadgets, ReadOnlyStopsTypingInFieldsAndAreas) {
  SetTextReadOnly(field, 1);
  SetTextReadOnly(area, 1);
  EXPECT_TRUE(Field()->isReadOnly());
  EXPECT_TRUE(Area()->isReadOnly());
  QTest::keyClicks(Field(), "abc");
  QTest::keyClicks(Area(), "abc");
  EXPECT_EQ(field->Text(), "");
  EXPECT_EQ(area->Text(), "");
  SetTextReadOnly(field, 0);
  QTest::keyClicks(Field(), "abc");
  EXPECT_EQ(field->Text(), "abc");
  EXPECT_EQ(SetTextReadOnly(button, 1), 0);
}

// For both text kinds, a limit of 3 cuts typed "abcdef" to "abc"; 0 lifts the limit, a negative
// limit also reads back as 0, and lowering the limit to 2 trims the existing "abcdef" to "ab".
TEST_F(TextGadgets, LimitsStopTypingAndZeroOrLessMeansNone) {
  for (Gadget* gadget : {field, area}) {
    QWidget* widget = gadget->NativeWidget();
    SetTextLimit(gadget, 3);
    EXPECT_EQ(GetTextLimit(gadget), 3);
    QTest::keyClicks(widget, "abcdef");
    EXPECT_EQ(gadget->Text(), "abc");

    SetTextLimit(gadget, 0);
    EXPECT_EQ(GetTextLimit(gadget), 0);
    QTest::keyClicks(widget, "def");
    EXPECT_EQ(gadget->Text(), "abcdef") << "a limit of 0 lets everything in";

    SetTextLimit(gadget, -5);
    EXPECT_EQ(GetTextLimit(gadget), 0);
    SetTextLimit(gadget, 2);
    EXPECT_EQ(gadget->Text(), "ab") << "text beyond a new limit is cut off";
  }
  // A gadget without text, and null, both read a limit of 0, the same value that means no limit.
  EXPECT_EQ(GetTextLimit(button), 0);
  EXPECT_EQ(GetTextLimit(nullptr), 0);
}

// With a limit of 2, typing "abc" lands only "a" and "b"; the recorder sees two events, so the
// refused "c" sends none.
TEST_F(TextGadgets, TypingCutAwayByTheLimitIsNoEvent) {
  SetTextLimit(area, 2);
  test::EventRecorder recorder;
  QTest::keyClicks(Area(), "abc");
  EXPECT_EQ(area->Text(), "ab");
  EXPECT_EQ(recorder.events().size(), 2u);
}

// The spacing goes onto the caret's paragraph as a proportional height in percent; 1.04 lines
// reads back as 100, not 104, so the stored value is not simply the given count times 100.
TEST_F(TextGadgets, LineSpacingGoesToTheSelectedParagraphsInTwentieths) {
  area->SetText("one\ntwo");
  QTextCursor caret = Area()->textCursor();
  caret.movePosition(QTextCursor::End);
  Area()->setTextCursor(caret);
  struct Case {
    float lines;
    double percent;
  };
  for (const Case& c : {Case{1.0f, 100}, Case{1.5f, 150}, Case{2.0f, 200}, Case{1.04f, 100}}) {
    EXPECT_EQ(SetTextAreaLineSpacing(area, c.lines), 1) << c.lines;
    const QTextBlockFormat format = Area()->textCursor().blockFormat();
    EXPECT_EQ(format.lineHeightType(), QTextBlockFormat::ProportionalHeight) << c.lines;
    EXPECT_DOUBLE_EQ(format.lineHeight(), c.percent) << c.lines;
  }
  // Only the paragraph of the selection (the caret's, at the end) changed.
  EXPECT_EQ(Area()->document()->firstBlock().blockFormat().lineHeightType(),
            QTextBlockFormat::SingleHeight);
  // Zero lines, a text field and a null gadget are each refused with 0.
  EXPECT_EQ(SetTextAreaLineSpacing(area, 0.0f), 0);
  EXPECT_EQ(SetTextAreaLineSpacing(field, 1.5f), 0);
  EXPECT_EQ(SetTextAreaLineSpacing(nullptr, 1.5f), 0);
}

// A valid 1.5 is set first so that each refused value can be seen to leave the 150 percent spacing
// in place: a refusal writes nothing to the paragraph.
TEST_F(TextGadgets, ASpacingThatIsNoNumberOrTooLargeIsRefusedAndChangesNothing) {
  area->SetText("one");
  ASSERT_EQ(SetTextAreaLineSpacing(area, 1.5f), 1);
  struct Case {
    const char* name;
    float lines;
  };
  const Case cases[] = {
      {"not a number", std::numeric_limits<float>::quiet_NaN()},
      {"infinity", std::numeric_limits<float>::infinity()},
      {"minus infinity", -std::numeric_limits<float>::infinity()},
      {"the largest float", std::numeric_limits<float>::max()},
      {"the lowest float", std::numeric_limits<float>::lowest()},
      {"1e30 lines", 1e30f},
      // The first float whose twentieths (2^31) no 32-bit count holds.
      {"just past a 32-bit count", 107374184.0f},
  };
  // Every case must return 0 and leave the block format exactly as 1.5 set it.
  for (const Case& c : cases) {
    EXPECT_EQ(SetTextAreaLineSpacing(area, c.lines), 0) << c.name;
    const QTextBlockFormat format = Area()->textCursor().blockFormat();
    EXPECT_EQ(format.lineHeightType(), QTextBlockFormat::ProportionalHeight) << c.name;
    EXPECT_DOUBLE_EQ(format.lineHeight(), 150) << c.name;
  }
}

// Sixty lines overflow the 80-pixel-high area, and the ASSERT_GT confirms the bar has range before
// any check depends on it.
TEST_F(TextGadgets, TextAreasScrollToTopBottomAndCaret) {
  std::string lines;
  for (int line = 0; line < 60; ++line) {
    lines += "line " + std::to_string(line) + "\n";
  }
  area->SetText(lines);
  QScrollBar* bar = Area()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  ScrollTextAreaToBottom(area);
  EXPECT_EQ(bar->value(), bar->maximum());
  ScrollTextAreaToTop(area);
  EXPECT_EQ(bar->value(), bar->minimum());
  QTextCursor cursor = Area()->textCursor();
  cursor.movePosition(QTextCursor::End);
  Area()->setTextCursor(cursor);
  // Scrolling to the top first makes the next check meaningful: with the caret at the end,
  // ScrollTextAreaToCaret has to move the bar off its minimum.
  ScrollTextAreaToTop(area);
  ScrollTextAreaToCaret(area);
  EXPECT_GT(bar->value(), bar->minimum());
  // Fields have nothing to scroll and stay as they are.
  EXPECT_EQ(ScrollTextAreaToBottom(field), 0);
}

// A width of 0 means no wrapping: one line measures its advance by the font height, and two lines
// measure two line spacings minus one leading, since none follows the last line; a width of 60
// wraps the words, keeping the width within 60 and raising the height.
TEST_F(TextGadgets, MeasuringBreaksLinesOnlyWhenGivenAWidth) {
  const QFontMetrics metrics(Field()->font());
  const std::array<std::int32_t, 2> one = MeasureGadgetText(field, "atlas", 0);
  EXPECT_EQ(one[0], metrics.horizontalAdvance("atlas"));
  EXPECT_EQ(one[1], metrics.height());
  const std::array<std::int32_t, 2> two = MeasureGadgetText(field, "atlas\natlas", 0);
  EXPECT_EQ(two[1], 2 * metrics.lineSpacing() - metrics.leading());
  const std::string words = "many small images packed into one page";
  const std::array<std::int32_t, 2> unbroken = MeasureGadgetText(field, words, 0);
  const std::array<std::int32_t, 2> broken = MeasureGadgetText(field, words, 60);
  EXPECT_LE(broken[0], 60);
  EXPECT_GT(broken[1], unbroken[1]);
  // A null gadget measures as {0, 0}.
  EXPECT_EQ(MeasureGadgetText(nullptr, words, 0), (std::array<std::int32_t, 2>{0, 0}));
}

// Measuring with a button must leave its label unchanged and its painting switched back on.
TEST_F(TextGadgets, MeasuringAButtonLeavesItsTextAndPainting) {
  const std::array<std::int32_t, 2> shortText = MeasureGadgetText(button, "OK", 0);
  const std::array<std::int32_t, 2> longText = MeasureGadgetText(button, "Make all the atlases", 0);
  EXPECT_GT(longText[0], shortText[0]);
  EXPECT_GT(shortText[1], 0);
  EXPECT_EQ(button->Text(), "Browse");
  EXPECT_TRUE(button->NativeWidget()->updatesEnabled());
}

// The default combo height reads back as 18; 30 is accepted, 6 is refused and 30 is kept, and a
// text field stays at 22 because only combo boxes are resized.
TEST_F(TextGadgets, ComboHeightsAreSetOnCombosOnly) {
  EXPECT_EQ(combo->Height(), 18);
  SetComboBoxHeight(combo, 30);
  EXPECT_EQ(combo->Height(), 30);
  SetComboBoxHeight(combo, 6);
  EXPECT_EQ(combo->Height(), 30) << "no selection field fits in 6 pixels";
  SetComboBoxHeight(field, 40);
  EXPECT_EQ(field->Height(), 22);
  EXPECT_EQ(SetComboBoxHeight(nullptr, 30), 0);
}

}  // namespace
}  // namespace ornivel::app
