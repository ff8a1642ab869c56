// Small scalar and 2D helpers the AI, the units and the effects share:
// sign, linear step, triangular ramp, segment intersection, snapping a box to
// a grid, the cell of a point, 64-bit masks. All on 32-bit floats.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

// -1 for x < 0, else 1 (so 1 for 0).
float SignF(float x);
// (x - atZero) / (atOne - atZero) clamped to [0, 1]; falls as x grows when
// atOne lies below atZero. With equal bounds it is a step: 0 for x below
// the bound, 1 from the bound on.
float LinStep(float x, float atOne, float atZero);
// A ramp up to 1 at the peak and down to 0 at 1: x / peak below the peak,
// (1 - x) / (1 - peak) from it on, and 0 from the peak on when the peak is 1.
float TrianglePeak(float x, float peak);
inline float Square(float x)
{
    return x * x;
}
// The angle of the vector (x, y) on the ground plane: atan2(y, x) (note the
// order of the arguments), 0 for the zero vector.
float SafeAtan2(float x, float y);

// Results of LineIntersect2D.
inline constexpr int kLinesParallel = 0;
inline constexpr int kLinesMeet = 1;
inline constexpr int kSegmentsMiss = -1;
// The meeting point of the line through a1, a2 with the line through b1,
// b2. Parallel (or nearly, the determinant below 0.001): 0, the point left
// alone. Otherwise the point is written and the answer is 1, except when
// only the segments count and the point lies outside the x or y range of
// either segment (each widened by 0.001 at both ends): -1.
int LineIntersect2D(const qlr::Vector2& a1, const qlr::Vector2& a2, const qlr::Vector2& b1, const qlr::Vector2& b2,
                    bool segmentsOnly, qlr::Vector2& point);

// Whether the segment p0-p1 meets the box [boxMin, boxMax] on the ground
// plane (borders count): true when either end lies inside, false when both
// ends lie outside on a common side, otherwise the engine's exact
// segment-box test.
bool SegmentCrossesBox(const qlr::Vector2& p0, const qlr::Vector2& p1, const qlr::Vector2& boxMin,
                       const qlr::Vector2& boxMax);

// The box grown on every axis to whole cells of the size plus half a cell:
// minimum s * floor(min / s) - s / 2, maximum s * ceil(max / s) + s / 2.
qlr::AAB SnapBoxToGrid(const qlr::AAB& box, float cellSize);

// The cell of a point on a grid of columns x rows cells of the size laid
// over the box from its minimum corner, on the ground plane (x, y): false
// when the point lies outside the box's x or y range (bounds included);
// else the column and row, clamped to the grid, and true.
bool CellOfPoint(const qlr::AAB& box, float cellSize, int columns, int rows, const qlr::Vector3& point, int& column,
                 int& row);

// 1 shifted left by n; 0 when n lies outside 0 to 63.
std::uint64_t BitMask64(int n);
