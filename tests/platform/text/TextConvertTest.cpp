// Text-to-number reading, number text, the sorted-name order and the debug
// log.
#include "platform/text/TextConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/DebugLog.h"

namespace ornivel::platform {
namespace {

struct IntCase {
  const char* text;
  std::int32_t value;
};

TEST(TextToInt, ReadsEveryFormAndWrapsAt32Bits) {
  // Blanks are skipped and reading stops at the first non-digit; the sign comes before the %
  // (binary) or $ (hex) prefix, so -%11 is -3; values wrap modulo 2^32, so 4294967297 gives 1; a
  // sign or prefix without digits gives 0.
  const IntCase cases[] = {
      {"42", 42},           {"  \t-17xyz", -17},     {"+8", 8},
      {"%1011", 11},        {"-%11", -3},            {"$ff", 255},
      {"$7FFFFFFF", 2147483647}, {"$FFFFFFFF", -1},  {"4294967297", 1},
      {"2147483648", -2147483647 - 1},               {"", 0},
      {"abc", 0},           {"-", 0},                {"%2", 0},
      {"$g", 0},            {"12.9", 12},            {"\xd9\xa3", 0},  // Arabic-Indic three is no digit
  };
  for (const IntCase& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << "text: " << c.text;
}

TEST(TextToDouble, ReadsLocaleFreeAndReportsWhatItTook) {
  std::size_t used = 0;
  // used counts the leading space and 1.5e3 but not the comma, six characters.
  EXPECT_DOUBLE_EQ(TextToDouble(" 1.5e3,", &used), 1500.0);
  EXPECT_EQ(used, 6u);
  EXPECT_DOUBLE_EQ(TextToDouble("+0.25"), 0.25);
  EXPECT_DOUBLE_EQ(TextToDouble("-7"), -7.0);
  EXPECT_EQ(TextToDouble("x", &used), 0.0);
  EXPECT_EQ(used, 0u);
  EXPECT_TRUE(std::isinf(TextToDouble("1e999")));
  EXPECT_EQ(TextToDouble("1e-999"), 0.0);
  // A comma ends the number rather than acting as a decimal point, whatever the locale.
  EXPECT_DOUBLE_EQ(TextToDouble("3,5"), 3.0);
}

TEST(NumberText, IsShortestAndRoundTrips) {
  EXPECT_EQ(IntToText(-120), "-120");
  EXPECT_EQ(DoubleToText(0.5), "0.5");
  EXPECT_EQ(DoubleToText(3), "3");
  for (double v : {0.1, 1.0 / 3.0, 1e300, -2.5e-10}) EXPECT_EQ(TextToDouble(DoubleToText(v)), v);
}

TEST(SortedNames, FoldAsciiCaseThenBreakTiesByBytes) {
  std::vector<std::string> names = {"b.png", "ab.png", "B.png", "a_b.png", "A.png", "a.png", "Z"};
  // Folded, A.png and a.png tie and break by bytes, capital first; . and _ sort below letters, so
  // a.png, a_b.png and ab.png follow in that order.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return LessFoldedThenBytes(a, b); });
  EXPECT_EQ(names, (std::vector<std::string>{"A.png", "a.png", "a_b.png", "ab.png", "B.png",
                                             "b.png", "Z"}));
  // Only ASCII letters change; the bytes of a UTF-8 É stay as they are.
  EXPECT_EQ(LowerAscii("AbC\xc3\x89"), "abc\xc3\x89");
  EXPECT_EQ(UpperAscii("aBc"), "ABC");
}

TEST(DebugLog, DiscardsByDefaultAndFeedsAnInstalledSink) {
  DebugLog("nobody hears this");
  std::vector<std::string> lines;
  DebugLogSink previous = SetDebugLogSink([&](std::string_view line) { lines.emplace_back(line); });
  DebugLog("Read error in x.png");
  // Putting back the earlier sink keeps the next line out of lines.
  SetDebugLogSink(previous);
  DebugLog("after");
  EXPECT_EQ(lines, std::vector<std::string>{"Read error in x.png"});
}

TEST(DebugLog, ABufferKeepsItsOwnThreadsLinesUntilTheyAreHandedOn) {
  std::vector<std::string> lines;
  DebugLogSink previous = SetDebugLogSink([&](std::string_view line) { lines.emplace_back(line); });
  std::vector<std::string> workerLines;
  std::thread worker([&] {
    DebugLogBuffer buffer;
    DebugLog("one");
    {
      DebugLogBuffer inner;
      // The innermost buffer of the thread catches the line, so the outer one keeps only one and
      // two.
      DebugLog("inner");
      EXPECT_EQ(inner.Take(), std::vector<std::string>{"inner"});
    }
    DebugLog("two");
    workerLines = buffer.Take();
    EXPECT_TRUE(buffer.Take().empty());
  });
  worker.join();
  // Buffered lines never reached the sink while the worker ran.
  EXPECT_TRUE(lines.empty());
  DebugLog("calling thread");
  // DebugLogLines hands the worker's lines to the sink in order, after what the calling thread
  // logged itself.
  DebugLogLines(workerLines);
  SetDebugLogSink(previous);
  EXPECT_EQ(lines, (std::vector<std::string>{"calling thread", "one", "two"}));
}

}  // namespace
}  // namespace ornivel::platform
