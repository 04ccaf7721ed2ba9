// Text fields, text areas and text measuring of the GUI extras: read-only,
// length limits, line spacing and scrolling, the size a text needs in a
// gadget's font, and the height of combo boxes. Each call tests the
// gadget's kind first (as the toolkit classifies it; a proxy answers for
// the gadget it stands for) and does nothing for other kinds or without a
// native window. The limits themselves live in platform/gui/TextLimits.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/gui/Gadget.h"

namespace ornivel::app {

// The formatted-text control's paragraph-format record, laid out as the
// rich-edit PARAFORMAT2 record of 188 bytes (cbSize first, wBorders last);
// the 32 tab stops are the fields rgxTabs00 to rgxTabs73, in eight groups
// of four. Every field is 0 when made except cTabCount, which is 32; the
// user of the record sets cbSize. Only the line spacing (dwMask
// PFM_LINESPACING with bLineSpacingRule 5, dyLineSpacing twentieths of a
// line) is applied to a text area; a record asking for anything else is
// refused.
struct PARAFORMAT2 {
  std::uint32_t cbSize = 0;
  std::uint32_t dwMask = 0;
  std::uint16_t wNumbering = 0;
  std::uint16_t wEffects = 0;
  std::int32_t dxStartIndent = 0;
  std::int32_t dxRightIndent = 0;
  std::int32_t dxOffset = 0;
  std::uint16_t wAlignment = 0;
  std::int16_t cTabCount = 32;
  std::int32_t rgxTabs00 = 0;
  std::int32_t rgxTabs01 = 0;
  std::int32_t rgxTabs02 = 0;
  std::int32_t rgxTabs03 = 0;
  std::int32_t rgxTabs10 = 0;
  std::int32_t rgxTabs11 = 0;
  std::int32_t rgxTabs12 = 0;
  std::int32_t rgxTabs13 = 0;
  std::int32_t rgxTabs20 = 0;
  std::int32_t rgxTabs21 = 0;
  std::int32_t rgxTabs22 = 0;
  std::int32_t rgxTabs23 = 0;
  std::int32_t rgxTabs30 = 0;
  std::int32_t rgxTabs31 = 0;
  std::int32_t rgxTabs32 = 0;
  std::int32_t rgxTabs33 = 0;
  std::int32_t rgxTabs40 = 0;
  std::int32_t rgxTabs41 = 0;
  std::int32_t rgxTabs42 = 0;
  std::int32_t rgxTabs43 = 0;
  std::int32_t rgxTabs50 = 0;
  std::int32_t rgxTabs51 = 0;
  std::int32_t rgxTabs52 = 0;
  std::int32_t rgxTabs53 = 0;
  std::int32_t rgxTabs60 = 0;
  std::int32_t rgxTabs61 = 0;
  std::int32_t rgxTabs62 = 0;
  std::int32_t rgxTabs63 = 0;
  std::int32_t rgxTabs70 = 0;
  std::int32_t rgxTabs71 = 0;
  std::int32_t rgxTabs72 = 0;
  std::int32_t rgxTabs73 = 0;
  std::int32_t dySpaceBefore = 0;
  std::int32_t dySpaceAfter = 0;
  std::int32_t dyLineSpacing = 0;
  std::int16_t sStyle = 0;
  std::uint8_t bLineSpacingRule = 0;
  std::uint8_t bOutlineLevel = 0;
  std::uint16_t wShadingWeight = 0;
  std::uint16_t wShadingStyle = 0;
  std::uint16_t wNumberingStart = 0;
  std::uint16_t wNumberingStyle = 0;
  std::uint16_t wNumberingTab = 0;
  std::uint16_t wBorderSpace = 0;
  std::uint16_t wBorderWidth = 0;
  std::uint16_t wBorders = 0;
};
static_assert(sizeof(PARAFORMAT2) == 188, "PARAFORMAT2 keeps the rich-edit layout");

inline constexpr std::uint32_t PFM_LINESPACING = 0x00000100;

// Text fields and text areas: the user cannot change the text while on is
// set. Returns 0.
int SetTextReadOnly(platform::Gadget* gadget, int on);

// Text fields and text areas: at most limit characters; 0 means no limit,
// and a negative limit counts as 0. Returns 0.
int SetTextLimit(platform::Gadget* gadget, int limit);

// The limit of a text field or text area (0: none); 0 for other kinds.
int GetTextLimit(platform::Gadget* gadget);

// Text areas: the paragraphs of the current selection get a line spacing
// of lines lines (truncated to twentieths: 1 is single, 1.5 one and a half,
// 2 double, 1.04 single). 1 when the area takes it; 0, with nothing
// changed, for other kinds, without a window, for a spacing of 0 or less,
// and for one that is no number or whose twentieths do not fit in 32 bits
// (infinities included).
int SetTextAreaLineSpacing(platform::Gadget* gadget, float lines);

// Text areas: scrolls to the first line, to the last, or until the caret
// shows. Return 0.
int ScrollTextAreaToTop(platform::Gadget* gadget);
int ScrollTextAreaToBottom(platform::Gadget* gadget);
int ScrollTextAreaToCaret(platform::Gadget* gadget);

// The size {width, height} text needs in the gadget's font, its lines
// broken to fit width when width is above 0 (else only at its line
// breaks). A button gives its ideal size for text; its own text and its
// painting are as they were afterwards. {0, 0} without a window.
std::array<std::int32_t, 2> MeasureGadgetText(platform::Gadget* gadget, const std::string& text,
                                              int width);

// The height a combo box is made with: 18.
int DefaultComboBoxHeight();

// Makes a combo box height pixels high (its selection field height - 6,
// inside the combo's frame; nothing below 7) and asks for a redraw. There
// is no kind test: other gadgets keep their height and are redrawn.
// Returns 0.
int SetComboBoxHeight(platform::Gadget* gadget, int height);

}  // namespace ornivel::app
