// Byte-for-byte comparison of produced files with committed expected files
// under tests/data, with a readable report of the first differing line
// (CR, LF and TAB shown as \r, \n and \t).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace ornivel::test {

// The bytes of tests/data/<name>.
std::string ReadTestData(std::string_view name);

// Success when actual equals the bytes of tests/data/<goldenName>; otherwise
// a failure that shows the first line that differs in both texts.
::testing::AssertionResult MatchesGolden(std::string_view actual, std::string_view goldenName);

// The same comparison of two texts, for expected texts held in the test.
::testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected);

}  // namespace ornivel::test
