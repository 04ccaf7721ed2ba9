/*
 * Checks the key table of the system extras, the helpers that ask the installed desktop services,
 * and TempDir against the TMPDIR variable. GlobalKeyDown looks a code up through the same table
 * that KeyToVirtualKey uses and asks a FakeDesktop only for the virtual key it finds. Without
 * desktop services these helpers give 0 or the origin.
 */
#include "toolkit/system/SystemExtras.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/registry/StoreFolderFixture.h"
#include "tests/support/TempDir.h"
#include "tests/toolkit/system/FakeDesktop.h"

namespace ornivel {
namespace {

TEST(SystemExtrasTest, KeyTableHoldsThePlatformsRows) {
  // Calling the init twice returns 0 both times, so a repeated init is allowed.
  EXPECT_EQ(InitSystemExModule(), 0);
  EXPECT_EQ(InitSystemExModule(), 0);
  const struct {
    int keyCode;
    int virtualKey;
  } odd[] = {{13, 156}, {8, 1}, {3, 1}, {219, 57}, {221, 58}, {226, 220}, {222, 222},
             {0, 0},    {256, 0}, {-1, 0}, {4, 0}, {47, 0}, {93, 0}, {108, 0}, {220, 0}, {255, 0}};
  for (const auto& c : odd) EXPECT_EQ(KeyToVirtualKey(c.keyCode), c.virtualKey) << c.keyCode;

  // Every other row maps a code to itself; 105 codes have a key.
  const std::pair<int, int> same[] = {{1, 2}, {9, 9}, {12, 12}, {27, 27}, {32, 46}, {48, 57}, {65, 92},
                                      {96, 107}, {109, 123}, {160, 165}, {186, 192}};
  for (const auto& [from, to] : same) {
    for (int code = from; code <= to; ++code) EXPECT_EQ(KeyToVirtualKey(code), code) << code;
  }
  int keys = 0;
  // Codes 0 to 255 are counted: the self-mapped ranges above plus the odd rows that have a nonzero
  // virtual key.
  for (int code = 0; code < 256; ++code) keys += KeyToVirtualKey(code) != 0 ? 1 : 0;
  EXPECT_EQ(keys, 105);
}

TEST(SystemExtrasTest, GlobalKeyDownAsksForTheTablesVirtualKey) {
  EXPECT_EQ(GlobalKeyDown(65), 0);  // no desktop services installed
  test::FakeDesktop desktop;
  desktop.down = {65, 1};
  EXPECT_EQ(GlobalKeyDown(65), 1);
  EXPECT_EQ(GlobalKeyDown(66), 0);
  // Code 8 holds virtual key 1 (the left mouse button) in the table.
  EXPECT_EQ(GlobalKeyDown(8), 1);
  // A code that has no virtual key, or one out of range, gives 0 without asking the desktop, so
  // asked stays empty.
  desktop.asked.clear();
  EXPECT_EQ(GlobalKeyDown(0), 0);
  EXPECT_EQ(GlobalKeyDown(300), 0);
  EXPECT_EQ(GlobalKeyDown(-1), 0);
  EXPECT_TRUE(desktop.asked.empty());
}

TEST(SystemExtrasTest, CursorScreenPositionFromTheDesktopElseOrigin) {
  EXPECT_EQ(CursorScreenPosition(), (std::array<int, 2>{0, 0}));
  test::FakeDesktop desktop;
  // A desktop that has no cursor position gives the origin, the same as having no desktop.
  EXPECT_EQ(CursorScreenPosition(), (std::array<int, 2>{0, 0}));
  desktop.cursor = std::array<int, 2>{-12, 340};
  EXPECT_EQ(CursorScreenPosition(), (std::array<int, 2>{-12, 340}));
}

TEST(SystemExtrasTest, WindowsVersionCodeIsThatOfAnyOtherSystem) { EXPECT_EQ(WindowsVersionCode(), 0); }

TEST(SystemExtrasTest, TempDirIsAskedOnceUntilRefreshed) {
  test::TempDir first;
  test::TempDir second;
  {
    const test::ScopedEnvironment environment("TMPDIR", first.path());
    // TempDir(1) reads TMPDIR again and adds a trailing slash when one is missing; TempDir(0)
    // returns the value it read last, even after TMPDIR has changed.
    EXPECT_EQ(TempDir(1), first.path() + "/");
  }
  {
    const test::ScopedEnvironment environment("TMPDIR", second.path() + "/");
    EXPECT_EQ(TempDir(0), first.path() + "/");
    EXPECT_EQ(TempDir(1), second.path() + "/");
  }
  {
    const test::ScopedEnvironment environment("TMPDIR", first.File("missing"));
    // A folder that does not exist gives "", and that empty result is what TempDir(0) returns
    // until the next refresh.
    EXPECT_EQ(TempDir(1), "");
    EXPECT_EQ(TempDir(0), "");
  }
  // This refresh runs after every scoped TMPDIR has been restored, so later callers do not get a
  // cached folder from this test.
  TempDir(1);
}

}  // namespace
}  // namespace ornivel
