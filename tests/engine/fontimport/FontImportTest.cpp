/*
 * Checks that a new glyph has index 0, no image and no rect, and that destroying the glyph
 * releases its shared image. TestChar supplies an OnFree that resets both.
 */
#include "engine/fontimport/FontImport.h"

#include <gtest/gtest.h>

#include <memory>

namespace ornivel {
namespace {

class TestChar : public TChar {
 public:
  void OnFree() override {
    image.reset();
    rect.reset();
  }
};

TEST(FontImportTest, GlyphStartsEmptyAndOwnsItsImage) {
  std::weak_ptr<QuorImageToolKit> watched;
  {
    auto glyph = std::make_unique<TestChar>();
    EXPECT_EQ(glyph->index, 0);
    EXPECT_EQ(glyph->image, nullptr);
    EXPECT_FALSE(glyph->rect.has_value());
    glyph->image = std::make_shared<QuorImageToolKit>();
    glyph->rect = QuorPackerRect{};
    watched = glyph->image;
  }
  // The expired weak pointer shows that nothing else kept the image once the glyph was gone.
  EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace ornivel
