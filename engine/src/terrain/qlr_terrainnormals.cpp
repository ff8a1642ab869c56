// The terrain's normal at every sample, from the four edges to its
// neighbours: with h = s H(x, y) (s the height scale, u the unit scale),
//   L = (-u, 0, s H(x - 1, y) - h), R = (u, 0, s H(x + 1, y) - h),
//   U = (0, u, s H(x, y + 1) - h),  D = (0, -u, s H(x, y - 1) - h),
// each made unit, the normal is U x L + R x U + D x R + L x D made unit. On
// the terrain's sides and corners only the terms whose two edges exist
// count.
#include <algorithm>
#include <cmath>

#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_terrain.h"

namespace qlr {

namespace {

Vector3 UnitEdge(float dx, float dy, float dz)
{
    Vector3 e(dx, dy, dz);
    const float length = e.Length();
    return length != 0.0f ? e * (1.0f / length) : e;
}

// The normal of sample (x, y) of a columns x rows height map.
Vector3 SampleNormal(const uint16_t* heights, int columns, int rows, int x, int y, float unit, float scale)
{
    const auto height = [&](int sx, int sy) {
        return scale * static_cast<float>(heights[static_cast<size_t>(sy) * columns + sx]);
    };
    const float h = height(x, y);
    const bool hasL = x > 0;
    const bool hasR = x < columns - 1;
    const bool hasD = y > 0;
    const bool hasU = y < rows - 1;
    const Vector3 zero(0.0f, 0.0f, 0.0f);
    const Vector3 l = hasL ? UnitEdge(-unit, 0.0f, height(x - 1, y) - h) : zero;
    const Vector3 r = hasR ? UnitEdge(unit, 0.0f, height(x + 1, y) - h) : zero;
    const Vector3 u = hasU ? UnitEdge(0.0f, unit, height(x, y + 1) - h) : zero;
    const Vector3 d = hasD ? UnitEdge(0.0f, -unit, height(x, y - 1) - h) : zero;
    Vector3 sum = zero;
    if (hasU && hasL)
        sum += Vector3::Cross(u, l);
    if (hasR && hasU)
        sum += Vector3::Cross(r, u);
    if (hasD && hasR)
        sum += Vector3::Cross(d, r);
    if (hasL && hasD)
        sum += Vector3::Cross(l, d);
    const float length = sum.Length();
    return length != 0.0f ? sum * (1.0f / length) : sum;
}

} // namespace

void Terrain::ComputeNormals(const RectangleTemplate<int>& rect)
{
    ComputeNormals(rect.x0, rect.y0, rect.x1, rect.y1);
}

void Terrain::ComputeNormals(int x0, int y0, int x1, int y1)
{
    if (!m_pHeights || m_iColumns < 2 || m_iRows < 2)
        return;
    const int w = static_cast<int>(m_iColumns);
    const int h = static_cast<int>(m_iRows);
    if (!m_pNormals)
        m_pNormals = new Vector3[static_cast<size_t>(w) * h]();
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w - 1);
    y1 = std::min(y1, h - 1);
    if (x0 > x1 || y0 > y1)
        return;
    const auto compute = [&](int x, int y) {
        m_pNormals[static_cast<size_t>(y) * w + x] =
            SampleNormal(m_pHeights, w, h, x, y, m_fUnitScale, m_fHeightScale);
    };
    // The inside of the rectangle, away from the terrain's sides.
    for (int y = std::max(y0, 1); y <= std::min(y1, h - 2); ++y)
        for (int x = std::max(x0, 1); x <= std::min(x1, w - 2); ++x)
            compute(x, y);
    // A side the rectangle touches is recomputed whole.
    for (int y = 1; y <= h - 2; ++y) {
        if (x0 == 0)
            compute(0, y);
        if (x1 == w - 1)
            compute(w - 1, y);
    }
    for (int x = 1; x <= w - 2; ++x) {
        if (y0 == 0)
            compute(x, 0);
        if (y1 == h - 1)
            compute(x, h - 1);
    }
    // The corners, each when the rectangle reaches both of its sides.
    if (x0 == 0 && y0 == 0)
        compute(0, 0);
    if (x1 == w - 1 && y0 == 0)
        compute(w - 1, 0);
    if (x0 == 0 && y1 == h - 1)
        compute(0, h - 1);
    if (x1 == w - 1 && y1 == h - 1)
        compute(w - 1, h - 1);
}

} // namespace qlr
