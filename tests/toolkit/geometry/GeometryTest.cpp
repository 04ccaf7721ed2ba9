/*
 * Checks the plane geometry helpers against worked numbers: distances and circle hits, rectangle
 * containment and overlap, bounds of point pairs, and fitting a rectangle into a box. Also checks
 * point and rectangle transforms and angle normalisation in degrees.
 */
#include "toolkit/geometry/Geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ornivel {
namespace {

TEST(GeometryTest, DistanceAndCircle) {
  EXPECT_DOUBLE_EQ(Distance(0, 0, 3, 4), 5.0);
  EXPECT_DOUBLE_EQ(Distance(3, 4, 0, 0), 5.0);
  EXPECT_EQ(PointInCircle(3, 4, 0, 0, 5), 1);  // on the rim
  EXPECT_EQ(PointInCircle(3, 4, 0, 0, 4.99f), 0);
  // A zero radius still holds its own centre, since the rim counts.
  EXPECT_EQ(PointInCircle(1, 1, 1, 1, 0), 1);
}

TEST(GeometryTest, PointInRectIncludesOnlyTheLeftAndTopEdges) {
  const struct {
    float px, py;
    int expected;
  } cases[] = {{10, 20, 1}, {15, 25, 1}, {40, 25, 0}, {39.5f, 25, 1}, {15, 60, 0}, {9.9f, 25, 0}, {15, 19.9f, 0}};
  // The rectangle spans x 10..40 and y 20..60. x 10 and y 20 are inside, while 40 and 60 are
  // outside.
  for (const auto& c : cases) EXPECT_EQ(PointInRect(c.px, c.py, 10, 20, 30, 40), c.expected) << c.px << "," << c.py;
}

TEST(GeometryTest, RectangleTests) {
  // Touching edges count as overlap, so 0..10 meets 10..20. A gap of 1, as at 11 or at y -11..-1,
  // does not.
  EXPECT_EQ(RectsOverlap(0, 0, 10, 10, 10, 0, 10, 10), 1);  // sharing an edge
  EXPECT_EQ(RectsOverlap(0, 0, 10, 10, 11, 0, 10, 10), 0);
  EXPECT_EQ(RectsOverlap(0, 0, 10, 10, 0, -11, 10, 10), 0);
  EXPECT_EQ(RectsOverlap(0, 0, 10, 10, 2, 2, 2, 2), 1);
  EXPECT_EQ(RectInsideRect(0, 0, 10, 10, 0, 0, 10, 10), 1);  // equal to the box
  EXPECT_EQ(RectInsideRect(2, 2, 8, 8, 0, 0, 10, 10), 1);
  EXPECT_EQ(RectInsideRect(2, 2, 9, 8, 0, 0, 10, 10), 0);
  EXPECT_EQ(RectInsideRect(-1, 0, 5, 5, 0, 0, 10, 10), 0);
  // x 10 lies on the box's right edge, so even a rectangle of zero size there is not inside.
  EXPECT_EQ(RectInsideRect(10, 0, 0, 0, 0, 0, 10, 10), 0);  // starts on the far edge
}

TEST(GeometryTest, RectFromPoints) {
  float x = 0, y = 0, w = 0, h = 0;
  // Points (10,5) and (2,8) give left 2, top 5, width 8 and height 3.
  RectFromPoints(10, 5, 2, 8, x, y, w, h);
  EXPECT_EQ((std::array<float, 4>{x, y, w, h}), (std::array<float, 4>{2, 5, 8, 3}));
}

TEST(GeometryTest, PointsBounds) {
  float x = 9, y = 9, w = 9, h = 9;
  const std::vector<float> two = {1, 2, 3, 4};
  PointsBounds(two, x, y, w, h);
  EXPECT_EQ((std::array<float, 4>{x, y, w, h}), (std::array<float, 4>{0, 0, 0, 0}));
  PointsBounds({}, x, y, w, h);
  EXPECT_EQ((std::array<float, 4>{x, y, w, h}), (std::array<float, 4>{0, 0, 0, 0}));
  // The last value has no partner and is left out.
  const std::vector<float> three = {5, -1, 2, 4, 8, 3, -100};
  // The pairs (5,-1), (2,4) and (8,3) run x 2..8 and y -1..4, giving width 6 and height 5.
  PointsBounds(three, x, y, w, h);
  EXPECT_EQ((std::array<float, 4>{x, y, w, h}), (std::array<float, 4>{2, -1, 6, 5}));
}

TEST(GeometryTest, FitRect) {
  const struct {
    const char* name;
    float w, h;
    int fit, always;
    std::array<float, 4> expected;
  } cases[] = {
      {"WideScaledToTheWidth", 200, 100, 1, 0, {0, 25, 100, 50}},
      {"FitClearGivesTheBox", 200, 100, 0, 0, {0, 0, 100, 100}},
      {"SmallOnlyCentred", 50, 20, 1, 0, {25, 40, 50, 20}},
      {"SmallScaledWhenAlways", 20, 50, 1, 1, {30, 0, 40, 100}},
      {"TallTooHigh", 50, 200, 1, 0, {37.5f, 0, 25, 100}},
      {"ZeroSizeLeftAlone", 0, 0, 1, 1, {50, 50, 0, 0}},
      {"ZeroWidth", 0, 10, 1, 1, {50, 0, 0, 100}},
  };
  // The box is 100 by 100 at the origin. 200x100 scales by 0.5 to 100x50, centred at y 25. 50x20
  // already fits and is only centred unless always is set, while 20x50 with always scales by 2 to
  // 40x100 at x 30.
  for (const auto& c : cases) EXPECT_EQ(FitRect(c.w, c.h, 0, 0, 100, 100, c.fit, c.always), c.expected) << c.name;
  // The box's offset 10,20 is added to the centred position 25,40.
  EXPECT_EQ(FitRect(50, 20, 10, 20, 100, 100, 1, 0), (std::array<float, 4>{35, 60, 50, 20}));
  // A wide rectangle is fitted to the box's width whatever the box's aspect,
  // even when it then sticks out of a wider box at the top and bottom.
  EXPECT_EQ(FitRect(200, 100, 0, 0, 400, 100, 1, 1), (std::array<float, 4>{0, -50, 400, 200}));
}

TEST(GeometryTest, PointTransforms) {
  float x = 1, y = 2;
  // (1,2) moved by (3,-4) is (4,-2); scaling by 0.5 and 3 then gives (2,-6).
  TranslatePoint(x, y, 3, -4);
  EXPECT_EQ((std::array<float, 2>{x, y}), (std::array<float, 2>{4, -2}));
  ScalePoint(x, y, 0.5f, 3);
  EXPECT_EQ((std::array<float, 2>{x, y}), (std::array<float, 2>{2, -6}));

  x = 1, y = 0;
  // Angles are in degrees, and 90 turns the +x axis toward +y.
  RotatePoint(x, y, 90);
  EXPECT_NEAR(x, 0, 1e-6);
  EXPECT_NEAR(y, 1, 1e-6);
  x = 3, y = 4;
  RotatePoint(x, y, 180);  // both results from the values before
  EXPECT_NEAR(x, -3, 1e-6);
  EXPECT_NEAR(y, -4, 1e-6);
}

TEST(GeometryTest, TransformedRectBounds) {
  const struct {
    const char* name;
    float x, y, w, h, handleX, handleY, angle, scaleX, scaleY;
    std::array<float, 4> expected;
  } cases[] = {
      {"Identity", 10, 20, 4, 2, 0, 0, 0, 1, 1, {10, 20, 4, 2}},
      {"CentredOnItsHandle", 10, 20, 4, 2, 2, 1, 0, 1, 1, {8, 19, 4, 2}},
      {"QuarterTurnAboutTheCorner", 10, 20, 4, 2, 0, 0, 90, 1, 1, {8, 20, 2, 4}},
      {"ScaledAboutTheCentre", 0, 0, 10, 10, 5, 5, 0, 2, 2, {-10, -10, 20, 20}},
      {"EighthTurnOfASquare", 0, 0, 2, 2, 1, 1, 45, 1, 1, {-1.41421354f, -1.41421354f, 2.82842708f, 2.82842708f}},
  };
  // The last case is a 2x2 square turned 45 degrees about its centre. Its half diagonal is sqrt 2,
  // about 1.414, so the bounds are 2.828 wide.
  for (const auto& c : cases) {
    std::array<float, 4> got{};
    // Outputs come first, then the rectangle, its handle, angle and scale. The handle is
    // subtracted from the position, so (10,20) with handle (2,1) gives (8,19).
    TransformedRectBounds(got[0], got[1], got[2], got[3], c.x, c.y, c.w, c.h, c.handleX, c.handleY, c.angle,
                          c.scaleX, c.scaleY);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-5) << c.name << " " << i;
  }
}

TEST(GeometryTest, Angles) {
  const struct {
    double x, y, expected;
  } vectors[] = {{1, 0, 0}, {0, 1, 90}, {-1, 0, 180}, {0, -1, 270}, {0, 0, 0}, {1, -0.0, 0}, {1, 1, 45}};
  // Results lie in 0..360 with straight down at 270. The zero vector and a y of -0.0 both give 0.
  for (const auto& c : vectors) EXPECT_NEAR(VectorAngle(c.x, c.y), c.expected, 1e-12) << c.x << "," << c.y;

  const struct {
    double a, b, expected;
  } differences[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {90, 90, 0}, {180, 0, -180}};
  // The result is b minus a, brought into -180..180: 350 to 10 is +20. 0 to 180 gives 180 and 180
  // to 0 gives -180, so the sign is kept at the ends.
  for (const auto& c : differences) EXPECT_DOUBLE_EQ(AngleDifference(c.a, c.b), c.expected) << c.a << "," << c.b;

  const struct {
    double angle, expected;
  } wraps[] = {{-90, 270}, {360, 0}, {450, 90}, {0, 0}, {-720, 0}, {359.5, 359.5}};
  // Any angle is brought into 0 up to but not including 360: -90 gives 270, 450 gives 90 and -720
  // gives 0.
  for (const auto& c : wraps) EXPECT_NEAR(WrapAngle(c.angle), c.expected, 1e-9) << c.angle;
}

}  // namespace
}  // namespace ornivel
