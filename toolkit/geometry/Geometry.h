// Point, rectangle and angle helpers of the general helpers: distances and
// containment tests, bounding boxes, fitting a rectangle into a box, point
// transforms and angle arithmetic. Arguments are 32-bit floats (angles and
// WrapValue-like results doubles); arithmetic is done in double precision and
// results given back through references are stored as floats. Angles are in
// degrees. Stateless; tests return 1 or 0.
#pragma once

#include <array>
#include <span>

namespace ornivel {

// Square root of (x2 - x1)^2 + (y2 - y1)^2.
double Distance(float x1, float y1, float x2, float y2);

// 1 when the point lies within radius of the centre (the rim is inside).
int PointInCircle(float px, float py, float cx, float cy, float radius);

// 1 when x <= px < x + w and y <= py < y + h: the left and top edges are
// inside, the right and bottom edges outside.
int PointInRect(float px, float py, float x, float y, float w, float h);

// 1 when the first rectangle lies within the second: x1 >= x2, y1 >= y2,
// x1 < x2 + w2, y1 < y2 + h2, x1 + w1 <= x2 + w2 and y1 + h1 <= y2 + h2.
int RectInsideRect(float x1, float y1, float w1, float h1, float x2, float y2, float w2, float h2);

// 0 when the rectangles are apart (x1 > x2 + w2, x1 + w1 < x2, y1 > y2 + h2
// or y1 + h1 < y2), else 1: rectangles that only touch overlap.
int RectsOverlap(float x1, float y1, float w1, float h1, float x2, float y2, float w2, float h2);

// The rectangle spanned by two corner points: x, y the smaller coordinates,
// w, h the distances.
void RectFromPoints(float x1, float y1, float x2, float y2, float& x, float& y, float& w, float& h);

// The bounding box of the points x0, y0, x1, y1, ...: x, y the minima, w, h
// the extents. All four 0 for fewer than six values (three points); a last
// value without a partner is ignored.
void PointsBounds(std::span<const float> points, float& x, float& y, float& w, float& h);

// {x, y, w, h}. Without fit: the box itself. With fit, the rectangle is
// scaled when always is set or it is larger than the box in either
// direction: a wide one (w > h) to the box's width, any other to the box's
// height, keeping its aspect; a rectangle whose larger side is 0 (0 by 0)
// keeps its size. Then it is centred in the box.
std::array<float, 4> FitRect(float w, float h, float boxX, float boxY, float boxW, float boxH, int fit,
                             int always);

void TranslatePoint(float& x, float& y, float dx, float dy);
void ScalePoint(float& x, float& y, float sx, float sy);

// Turns the point about the origin by angle degrees:
// x' = x cos - y sin, y' = x sin + y cos, both from the values before.
void RotatePoint(float& x, float& y, float angle);

// The axis-aligned bounding box (resultX, resultY, resultW, resultH) of the
// rectangle w by h scaled by scaleX, scaleY, turned by angle about its handle
// (handleX, handleY, in unscaled units) and placed with its handle at (x, y).
// Handle (0, 0), angle 0 and scale 1 give the rectangle itself.
void TransformedRectBounds(float& resultX, float& resultY, float& resultW, float& resultH, float x, float y,
                           float w, float h, float handleX, float handleY, float angle, float scaleX,
                           float scaleY);

// The direction of the vector in 0..360: 0 for +x, 90 for +y, 180 for -x,
// 270 for -y; 0 for the zero vector.
double VectorAngle(double x, double y);

// Of b - a, b - 360 - a and b + 360 - a, the one of smallest magnitude; on
// equal magnitudes the earlier (350, 10 gives 20; 0, 180 gives 180).
double AngleDifference(double a, double b);

// The angle brought into 0..360: (q - Floor(q)) * 360 with q = angle / 360.
double WrapAngle(double angle);

}  // namespace ornivel
