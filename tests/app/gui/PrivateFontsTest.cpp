// Private fonts from files and from embedded files: the families Qt then
// knows for this program, and nothing added for what holds no font.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QStringList>

#include "app/gui/PrivateFonts.h"
#include "tests/support/TempDir.h"

namespace ornivel::app {
namespace {

// The number of font files the program has added so far (Qt numbers them
// from 0 and keeps each id).
int AddedFonts() {
  int count = 0;
  while (!QFontDatabase::applicationFontFamilies(count).isEmpty()) {
    ++count;
  }
  return count;
}

TEST(PrivateFonts, FontFilesAndEmbeddedFontsAreAddedUnderTheirFamilies) {
  const int before = AddedFonts();
  EXPECT_EQ(LoadFontResource(ORNIVEL_TEST_FONT), 1);
  ASSERT_EQ(AddedFonts(), before + 1);
  EXPECT_TRUE(QFontDatabase::applicationFontFamilies(before).contains("DejaVu Sans"));

  // The prefix takes any letter case; the embedded name keeps its own.
  EXPECT_EQ(LoadFontResource("INCBIN::DejaVuSans.ttf"), 1);
  ASSERT_EQ(AddedFonts(), before + 2);
  EXPECT_TRUE(QFontDatabase::applicationFontFamilies(before + 1).contains("DejaVu Sans"));
  EXPECT_EQ(LoadFontResource("incbin::dejavusans.ttf"), 0);
}

TEST(PrivateFonts, WhatHoldsNoFontAddsNothing) {
  test::TempDir folder;
  const int before = AddedFonts();
  EXPECT_EQ(LoadFontResource(folder.File("missing.ttf")), 0);
  EXPECT_EQ(LoadFontResource(folder.Write("text.ttf", "no font in here")), 0);
  EXPECT_EQ(LoadFontResource("incbin::gui/pointer.cur"), 0);
  EXPECT_EQ(AddedFonts(), before);
}

}  // namespace
}  // namespace ornivel::app
