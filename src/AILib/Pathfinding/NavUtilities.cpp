#include "AILib/Pathfinding/NavUtilities.h"

#include <algorithm>
#include <cmath>

#include "math/qlr_intersection.h"

float SignF(float x)
{
    return x < 0.0f ? -1.0f : 1.0f;
}

float SafeAtan2(float x, float y)
{
    if (x == 0.0f && y == 0.0f)
        return 0.0f;
    return std::atan2(y, x);
}

float LinStep(float x, float atOne, float atZero)
{
    if (atOne == atZero)
        return x < atZero ? 0.0f : 1.0f;
    const float s = 1.0f / (atOne - atZero);
    const float o = -atZero * s;
    return std::clamp(x * s + o, 0.0f, 1.0f);
}

float TrianglePeak(float x, float peak)
{
    if (x < peak)
        return x / peak;
    if (peak == 1.0f)
        return 0.0f;
    return (1.0f - x) / (1.0f - peak);
}

namespace {

constexpr float kSegmentSlack = 0.001f;

bool WithinSpan(float v, float end1, float end2)
{
    return v >= std::min(end1, end2) - kSegmentSlack && v <= std::max(end1, end2) + kSegmentSlack;
}

} // namespace

int LineIntersect2D(const qlr::Vector2& a1, const qlr::Vector2& a2, const qlr::Vector2& b1, const qlr::Vector2& b2,
                    bool segmentsOnly, qlr::Vector2& point)
{
    const float A1 = a2.y - a1.y;
    const float B1 = a1.x - a2.x;
    const float C1 = A1 * a1.x + B1 * a1.y;
    const float A2 = b2.y - b1.y;
    const float B2 = b1.x - b2.x;
    const float C2 = A2 * b1.x + B2 * b1.y;
    const float d = A1 * B2 - A2 * B1;
    if (std::fabs(d) < 0.001f)
        return kLinesParallel;
    point = qlr::Vector2((B2 * C1 - B1 * C2) / d, (A1 * C2 - A2 * C1) / d);
    if (!segmentsOnly)
        return kLinesMeet;
    const bool onBoth = WithinSpan(point.x, a1.x, a2.x) && WithinSpan(point.y, a1.y, a2.y) &&
                        WithinSpan(point.x, b1.x, b2.x) && WithinSpan(point.y, b1.y, b2.y);
    return onBoth ? kLinesMeet : kSegmentsMiss;
}

qlr::AAB SnapBoxToGrid(const qlr::AAB& box, float cellSize)
{
    qlr::AAB snapped;
    const float half = cellSize / 2.0f;
    for (int axis = 0; axis < 3; ++axis) {
        snapped.min[axis] = cellSize * std::floor(box.min[axis] / cellSize) - half;
        snapped.max[axis] = cellSize * std::ceil(box.max[axis] / cellSize) + half;
    }
    return snapped;
}

bool CellOfPoint(const qlr::AAB& box, float cellSize, int columns, int rows, const qlr::Vector3& point, int& column,
                 int& row)
{
    if (point.x < box.min.x || point.x > box.max.x || point.y < box.min.y || point.y > box.max.y)
        return false;
    // Clamped before the conversion, so that a far point on a fine grid
    // never leaves the integer range.
    const auto cellOf = [cellSize](float offset, int count) {
        const float last = static_cast<float>(std::max(count - 1, 0));
        return static_cast<int>(std::clamp(offset / cellSize, 0.0f, last));
    };
    column = cellOf(point.x - box.min.x, columns);
    row = cellOf(point.y - box.min.y, rows);
    return true;
}

std::uint64_t BitMask64(int n)
{
    if (n < 0 || n > 63)
        return 0;
    return std::uint64_t{1} << n;
}

bool SegmentCrossesBox(const qlr::Vector2& p0, const qlr::Vector2& p1, const qlr::Vector2& boxMin,
                       const qlr::Vector2& boxMax)
{
    const qlr::uint code0 = qlr::OutCode(p0, boxMin, boxMax);
    const qlr::uint code1 = qlr::OutCode(p1, boxMin, boxMax);
    if (code0 == 0 || code1 == 0)
        return true;
    if (code0 & code1)
        return false;
    // p0 lies outside: a segment that enters the box crosses a face p0 is
    // outside of.
    return qlr::_IntersectionLineAABB(p0, p1, boxMin, boxMax, code0);
}
