// The rewriting of texts into well-formed UTF-8 that every description and
// project file writer shares.
#include "platform/text/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace ornivel::platform {
namespace {

// The three UTF-8 bytes of U+FFFD, the replacement character.
#define FFFD "\xEF\xBF\xBD"

TEST(ReplaceMalformedUtf8, EachByteOutsideAWellFormedSequenceBecomesOneReplacement) {
  struct Case {
    const char* name;
    std::string text;
    std::string clean;
  };
  // Replacements are counted per byte: a three-byte lead cut after two bytes gives two, an
  // overlong, surrogate or above-U+10FFFF sequence gives one per byte, and F4 8F BF BF, U+10FFFF
  // itself, stays.
  const Case cases[] = {
      {"ascii and controls kept", std::string("a\0\t\x7f", 4), std::string("a\0\t\x7f", 4)},
      {"two, three and four bytes kept", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"replacement itself kept", FFFD, FFFD},
      {"lone high byte", "lone\xFF", "lone" FFFD},
      {"latin-1 name", "caf\xE9.png", "caf" FFFD ".png"},
      {"stray continuation", "\x80x", FFFD "x"},
      {"cut after two of three", "cut\xE2\x82", "cut" FFFD FFFD},
      {"cut then ascii", "\xE2\x82z", FFFD FFFD "z"},
      {"overlong slash", "\xC0\xAF", FFFD FFFD},
      {"overlong three-byte", "\xE0\x80\xAF", FFFD FFFD FFFD},
      {"surrogate", "\xED\xA0\x80", FFFD FFFD FFFD},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},
      {"lead F5", "\xF5\x80", FFFD FFFD},
      {"highest character kept", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceMalformedUtf8(c.text), c.clean) << c.name;
}

TEST(ReplaceMalformedUtf8, RefusedCharactersBecomeOneReplacementEach) {
  const auto refuseLineBreaks = [](char32_t code) { return code == '\n' || code == '\r'; };
  // The refusing predicate sees decoded characters: \r and \n each become one replacement, é
  // passes, and the malformed \xFF is replaced as before.
  EXPECT_EQ(ReplaceMalformedUtf8("a\r\nb\xC3\xA9\xFF", refuseLineBreaks), "a" FFFD FFFD "b\xC3\xA9" FFFD);
  const auto refuseEuro = [](char32_t code) { return code == 0x20AC; };
  // The euro sign's three bytes become a single replacement, since it is refused as one character.
  EXPECT_EQ(ReplaceMalformedUtf8("1\xE2\x82\xAC", refuseEuro), "1" FFFD);
}

}  // namespace
}  // namespace ornivel::platform
