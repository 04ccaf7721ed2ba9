// Golden-file comparison for tests.
#include "tests/support/Golden.h"

#include <fstream>
#include <sstream>

namespace ornivel::test {
namespace {

// Each of CR, LF and TAB becomes a two-character escape, so a report shows line ends and tabs that
// would otherwise look identical, for example a CRLF line against an LF one.
std::string Visible(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

// The line (with its line end) that holds byte offset `at`, and its number.
std::string LineAt(std::string_view text, std::size_t at, int* number) {
  std::size_t start = 0;
  *number = 1;
  // Only LFs before `at` are counted, so the line starts just after the last of them. For "ab\ncd"
  // and at 4, the LF at 2 gives start 3, number 2 and the line "cd". An `at` past the text's end
  // stops at its size and yields the last line.
  for (std::size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      start = i + 1;
      ++*number;
    }
  }
  std::size_t end = text.find('\n', start);
  // The LF is kept in the line, so a difference in line ends shows. With no LF after start, the
  // line runs to the text's end.
  end = end == std::string_view::npos ? text.size() : end + 1;
  return std::string(text.substr(start, end - start));
}

}  // namespace

std::string ReadTestData(std::string_view name) {
  // A file that cannot be opened inserts nothing and so yields an empty string, which is why
  // MatchesGolden probes for the file first.
  std::ifstream in(std::string(ORNIVEL_TEST_DATA_DIR) + "/" + std::string(name), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

::testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  int line = 0;
  std::string want = LineAt(expected, at, &line);
  // The line number from this second call overwrites the first. Both are the same, since the texts
  // agree on every byte before `at`.
  std::string got = LineAt(actual, at, &line);
  return ::testing::AssertionFailure()
         << "first difference at byte " << at << " (line " << line << ")\n"
         << "  expected: " << Visible(want) << "\n"
         << "  actual:   " << Visible(got) << "\n"
         << "  sizes: expected " << expected.size() << ", actual " << actual.size();
}

::testing::AssertionResult MatchesGolden(std::string_view actual, std::string_view goldenName) {
  // The probe only checks that the file exists, so a missing golden is reported by name rather
  // than as a difference from empty bytes.
  std::ifstream probe(std::string(ORNIVEL_TEST_DATA_DIR) + "/" + std::string(goldenName));
  if (!probe) return ::testing::AssertionFailure() << "missing golden file " << goldenName;
  return SameBytes(actual, ReadTestData(goldenName)) << " [golden " << goldenName << "]";
}

}  // namespace ornivel::test
