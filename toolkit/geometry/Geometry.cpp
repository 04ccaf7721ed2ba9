// Point, rectangle and angle helpers of the general helpers.
#include "toolkit/geometry/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ornivel {

namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

double Distance(float x1, float y1, float x2, float y2) {
  const double dx = static_cast<double>(x2) - x1;
  const double dy = static_cast<double>(y2) - y1;
  return std::sqrt(dx * dx + dy * dy);
}

int PointInCircle(float px, float py, float cx, float cy, float radius) {
  return Distance(px, py, cx, cy) <= radius ? 1 : 0;
}

int PointInRect(float px, float py, float x, float y, float w, float h) {
  // The far edges are summed in double and px, py are promoted for the comparisons, so no edge is
  // rounded to float.
  const double right = static_cast<double>(x) + w;
  const double bottom = static_cast<double>(y) + h;
  return px >= x && px < right && py >= y && py < bottom ? 1 : 0;
}

int RectInsideRect(float x1, float y1, float w1, float h1, float x2, float y2, float w2, float h2) {
  const double right2 = static_cast<double>(x2) + w2;
  const double bottom2 = static_cast<double>(y2) + h2;
  // The top-left corner must lie strictly before the far edges while the far corner may touch
  // them: a rectangle of width 0 placed at x2 + w2 is not inside.
  return x1 >= x2 && y1 >= y2 && x1 < right2 && y1 < bottom2 && static_cast<double>(x1) + w1 <= right2 &&
                 static_cast<double>(y1) + h1 <= bottom2
             ? 1
             : 0;
}

int RectsOverlap(float x1, float y1, float w1, float h1, float x2, float y2, float w2, float h2) {
  // Only strict gaps count as apart: (0, 0, 10, 10) and (10, 0, 5, 5) share the edge x = 10, no
  // test holds, and the result is 1.
  const bool apart = x1 > static_cast<double>(x2) + w2 || static_cast<double>(x1) + w1 < x2 ||
                     y1 > static_cast<double>(y2) + h2 || static_cast<double>(y1) + h1 < y2;
  return apart ? 0 : 1;
}

void RectFromPoints(float x1, float y1, float x2, float y2, float& x, float& y, float& w, float& h) {
  x = std::min(x1, x2);
  y = std::min(y1, y2);
  w = static_cast<float>(std::fabs(static_cast<double>(x2) - x1));
  h = static_cast<float>(std::fabs(static_cast<double>(y2) - y1));
}

void PointsBounds(std::span<const float> points, float& x, float& y, float& w, float& h) {
  x = y = w = h = 0;
  if (points.size() < 6) return;
  float minX = points[0], maxX = points[0], minY = points[1], maxY = points[1];
  // The first point seeds the extremes, so the scan starts at index 2; the test i + 1 < size drops
  // an unpaired last value.
  for (std::size_t i = 2; i + 1 < points.size(); i += 2) {
    minX = std::min(minX, points[i]);
    maxX = std::max(maxX, points[i]);
    minY = std::min(minY, points[i + 1]);
    maxY = std::max(maxY, points[i + 1]);
  }
  x = minX;
  y = minY;
  w = static_cast<float>(static_cast<double>(maxX) - minX);
  h = static_cast<float>(static_cast<double>(maxY) - minY);
}

std::array<float, 4> FitRect(float w, float h, float boxX, float boxY, float boxW, float boxH, int fit,
                             int always) {
  if (fit == 0) return {boxX, boxY, boxW, boxH};
  double width = w;
  double height = h;
  // The scale divides by the larger side; a rectangle whose larger side is 0
  // has no aspect to keep and stays as it is.
  const bool scale = (always != 0 || w > boxW || h > boxH) && std::max(w, h) != 0;
  if (scale) {
    // A square takes the height branch. For example, 200 by 100 into a 100 by 100 box at 0, 0
    // scales because 200 > 100, giving width 100 and height 50, then x 0 and y 25.
    if (w > h) {
      width = boxW;
      height = boxW * (static_cast<double>(h) / w);
    } else {
      height = boxH;
      width = boxH * (static_cast<double>(w) / h);
    }
  }
  // Centring uses the box's middle minus half the result, so an unscaled smaller rectangle keeps
  // its size and sits in the middle.
  const double x = boxX + boxW / 2.0 - width / 2.0;
  const double y = boxY + boxH / 2.0 - height / 2.0;
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
}

void TranslatePoint(float& x, float& y, float dx, float dy) {
  x = static_cast<float>(static_cast<double>(x) + dx);
  y = static_cast<float>(static_cast<double>(y) + dy);
}

void ScalePoint(float& x, float& y, float sx, float sy) {
  x = static_cast<float>(static_cast<double>(x) * sx);
  y = static_cast<float>(static_cast<double>(y) * sy);
}

void RotatePoint(float& x, float& y, float angle) {
  const double cosine = std::cos(Radians(angle));
  const double sine = std::sin(Radians(angle));
  const double oldX = x;
  const double oldY = y;
  x = static_cast<float>(oldX * cosine - oldY * sine);
  y = static_cast<float>(oldX * sine + oldY * cosine);
}

void TransformedRectBounds(float& resultX, float& resultY, float& resultW, float& resultH, float x, float y,
                           float w, float h, float handleX, float handleY, float angle, float scaleX,
                           float scaleY) {
  const double right = x + static_cast<double>(w) * scaleX;
  const double bottom = y + static_cast<double>(h) * scaleY;
  // The pivot is the handle scaled with the rectangle, measured from the unscaled top-left at x,
  // y.
  const double pivotX = x + static_cast<double>(handleX) * scaleX;
  const double pivotY = y + static_cast<double>(handleY) * scaleY;
  const double cosine = std::cos(Radians(angle));
  const double sine = std::sin(Radians(angle));
  const std::array<double, 8> corners = {x, y, right, y, right, bottom, x, bottom};
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (std::size_t i = 0; i < corners.size(); i += 2) {
    const double dx = corners[i] - pivotX;
    const double dy = corners[i + 1] - pivotY;
    // Each corner is turned about the pivot and then offset from x, y, which puts the pivot at x,
    // y: 10 by 4 with handle 5, 2, angle 0 and scale 1 at 0, 0 spans -5, -2 to 5, 2.
    const float turnedX = static_cast<float>(x + cosine * dx - sine * dy);
    const float turnedY = static_cast<float>(y + sine * dx + cosine * dy);
    if (i == 0 || turnedX < minX) minX = turnedX;
    if (i == 0 || turnedX > maxX) maxX = turnedX;
    if (i == 0 || turnedY < minY) minY = turnedY;
    if (i == 0 || turnedY > maxY) maxY = turnedY;
  }
  resultX = minX;
  resultY = minY;
  resultW = static_cast<float>(static_cast<double>(maxX) - minX);
  resultH = static_cast<float>(static_cast<double>(maxY) - minY);
}

double VectorAngle(double x, double y) {
  if (x == 0 && y == 0) return 0;
  // Negating both components turns the vector half round, so atan2's -180..180 plus 180 falls in
  // 0..360: (0, 1) gives atan2(-1, -0) = -90, plus 180, 90.
  const double angle = std::atan2(-y, -x) * 180.0 / std::numbers::pi + 180.0;
  // atan2 of +0 over a negative gives +180 degrees, not -180: (1, -0.0)
  // points along +x all the same.
  return angle >= 360.0 ? angle - 360.0 : angle;
}

double AngleDifference(double a, double b) {
  // The candidates are the plain difference and that difference shifted a turn each way, and the
  // strict < keeps the earlier one on a tie. For a = 10 and b = 350 they are 340, -20 and 700, so
  // the result is -20.
  const std::array<double, 3> differences = {b - a, b - 360.0 - a, b + 360.0 - a};
  double best = differences[0];
  for (double difference : differences) {
    if (std::fabs(difference) < std::fabs(best)) best = difference;
  }
  return best;
}

double WrapAngle(double angle) {
  const double turns = angle / 360.0;
  // Subtracting the floor leaves a fraction from 0 up to 1 even for negative angles: -90 gives q =
  // -0.25, floor -1, fraction 0.75, result 270.
  return (turns - std::floor(turns)) * 360.0;
}

}  // namespace ornivel
