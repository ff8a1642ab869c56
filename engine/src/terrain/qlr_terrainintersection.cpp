// Rays, segments and boxes against the height field. The surface is the
// grid's triangles, two a quad: quad (x, y) with the corner heights h00 =
// H(x, y), h10 = H(x + 1, y), h11 = H(x + 1, y + 1), h01 = H(x, y + 1) is
// split on its diagonal (x, y)-(x + 1, y + 1). Inside the quad, with local
// coordinates (p, q), triangle 1 covers q <= p and triangle 2 q >= p; each
// lies in the plane a p + b q + z / 1024 = h00 / 1024:
//   triangle 1: a = (h00 - h10) / 1024, b = (h10 - h11) / 1024,
//   triangle 2: a = (h01 - h11) / 1024, b = (h00 - h01) / 1024.
// Heights enter the plane tests scaled by 1 / 1024. The tests take heights
// relative to h00: raw heights lie about 32768, where a float keeps only
// 1/256 of a unit, while the height above a corner keeps the fine digits
// that decide a grazing ray.
#include <algorithm>
#include <cmath>

#include "math/qlr_intersection.h"
#include "terrain/qlr_terrain.h"

namespace qlr {

namespace {

constexpr float INTERS_HEIGHT_SCALE = 1.0f / 1024.0f;
// A crossing counts when -INTERS_FRACTION_EPS < f < 1 + INTERS_FRACTION_EPS.
constexpr float INTERS_FRACTION_EPS = 0.00001f;
// Below this the ray runs parallel to a triangle's plane.
constexpr float INTERS_PARALLEL = 0.000001f;
// The tolerance of the ray walk's triangle tests.
constexpr float INTERS_WALK_TOLERANCE = 0.01f;
// How far the rectangle's far edges lie inside the last samples.
constexpr float INTERS_EDGE = 0.001f;

// The four corner heights of a quad.
struct QuadCorners {
    float h00, h10, h01, h11;
};

QuadCorners ReadQuadCorners(const uint16_t* heights, uint columns, int x, int y)
{
    const uint16_t* row = heights + static_cast<size_t>(y) * columns + x;
    return {static_cast<float>(row[0]), static_cast<float>(row[1]), static_cast<float>(row[columns]),
            static_cast<float>(row[columns + 1])};
}

// The better of the two triangles of a quad that a segment crosses.
struct QuadCrossing {
    int triangle = 0; // 1, 2, or 0 for none
    float fraction = 0.0f;
    Vector3 local;    // quad-local p, q and the height above h00
};

// Tests the triangles of a quad (which: 0 both, 1 or 2 only that one)
// against the segment p0-p1 (quad-local x and y, z the raw height above
// h00) running along dir. The smaller fraction wins; on a tie triangle 1.
QuadCrossing CrossQuad(const QuadCorners& h, const Vector3& p0, const Vector3& p1, const Vector3& dir,
                       float tolerance, int which)
{
    QuadCrossing best;
    for (int triangle = 1; triangle <= 2; ++triangle) {
        if (which != 0 && which != triangle)
            continue;
        const float a = (triangle == 1 ? h.h00 - h.h10 : h.h01 - h.h11) * INTERS_HEIGHT_SCALE;
        const float b = (triangle == 1 ? h.h10 - h.h11 : h.h00 - h.h01) * INTERS_HEIGHT_SCALE;
        const float den = a * dir.x + b * dir.y + dir.z * INTERS_HEIGHT_SCALE;
        if (!(std::fabs(den) >= INTERS_PARALLEL))
            continue;
        const float d0 = a * p0.x + b * p0.y + p0.z * INTERS_HEIGHT_SCALE;
        const float d1 = a * p1.x + b * p1.y + p1.z * INTERS_HEIGHT_SCALE;
        // Ends at one distance from the plane: a short piece, or one along
        // the plane. It crosses at its start only when it lies on the plane;
        // a piece clear of it (a ray clipping a quad's corner above the
        // ground) crosses nothing.
        const bool level = std::fabs(d0 - d1) < INTERS_FRACTION_EPS;
        if (level && !(std::fabs(d0) < INTERS_FRACTION_EPS))
            continue;
        const float f = level ? 0.0f : d0 / (d0 - d1);
        if (!(f > -INTERS_FRACTION_EPS && f < 1.0f + INTERS_FRACTION_EPS))
            continue;
        const Vector3 at = p0 + (p1 - p0) * f;
        const bool inside = triangle == 1
                                ? at.y <= at.x + tolerance && at.y >= -tolerance && at.x <= 1.0f + tolerance
                                : at.x <= at.y + tolerance && at.y <= 1.0f + tolerance && at.x >= -tolerance;
        if (!inside || (best.triangle != 0 && !(f < best.fraction)))
            continue;
        best.triangle = triangle;
        best.fraction = f;
        best.local = at;
    }
    return best;
}

// The corners of a quad's triangle in the order of its definition:
// triangle 1 (x, y), (x + 1, y + 1), (x + 1, y); triangle 2 (x, y),
// (x, y + 1), (x + 1, y + 1).
void TriangleCorners(const QuadCorners& h, int x, int y, int triangle, Vector3 (&out)[3])
{
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    out[0] = Vector3(fx, fy, h.h00);
    if (triangle == 1) {
        out[1] = Vector3(fx + 1.0f, fy + 1.0f, h.h11);
        out[2] = Vector3(fx + 1.0f, fy, h.h10);
    } else {
        out[1] = Vector3(fx, fy + 1.0f, h.h01);
        out[2] = Vector3(fx + 1.0f, fy + 1.0f, h.h11);
    }
}

// The raw plane normal of a quad's triangle: (a, b, 1) with a and b in raw
// height units.
Vector3 TriangleNormal(const QuadCorners& h, int triangle)
{
    return triangle == 1 ? Vector3(h.h00 - h.h10, h.h10 - h.h11, 1.0f) : Vector3(h.h01 - h.h11, h.h00 - h.h01, 1.0f);
}

// A float cell coordinate truncated into [-1, limit] (no number gives -1).
int ClampedTrunc(float v, int limit)
{
    if (!(v > -1.0f))
        return -1;
    if (v >= static_cast<float>(limit))
        return limit;
    return static_cast<int>(v);
}

} // namespace

bool Terrain::ClampTerrainPos(Vector3& point) const
{
    const auto clamp = [](float& v, float size) {
        if (v > -INTERS_EDGE && v < 0.0f)
            v = 0.0f;
        else if (v >= size - 1.0f && v < size - 1.0f + INTERS_EDGE)
            v = size - 1.0f - INTERS_EDGE;
        return v >= 0.0f && v < size - 1.0f;
    };
    const bool x = clamp(point.x, m_fColumns);
    const bool y = clamp(point.y, m_fRows);
    return x && y;
}

bool Terrain::RecomputeStartIntersection(Vector3& point, const Vector3& dir) const
{
    const float maxX = static_cast<float>(m_iColumns) - 1.0f - INTERS_EDGE;
    const float maxY = static_cast<float>(m_iRows) - 1.0f - INTERS_EDGE;
    const bool outX = !(point.x >= 0.0f && point.x <= maxX);
    const bool outY = !(point.y >= 0.0f && point.y <= maxY);
    if (!outX && !outY)
        return false;
    // Moves to the line of the side of axis 0 (x) or 1 (y) when dir points
    // inward there and the other coordinate is inside at the crossing.
    const auto trySide = [&](int axis) {
        const float v = axis == 0 ? point.x : point.y;
        const float d = axis == 0 ? dir.x : dir.y;
        const float limit = axis == 0 ? maxX : maxY;
        float side;
        if (v < 0.0f && d > 0.0f)
            side = 0.0f;
        else if (v > limit && d < 0.0f)
            side = limit;
        else
            return false;
        const float t = (side - v) / d;
        const float other = axis == 0 ? point.y + dir.y * t : point.x + dir.x * t;
        const float otherLimit = axis == 0 ? maxY : maxX;
        if (!(other >= 0.0f && other <= otherLimit))
            return false;
        point = point + dir * t;
        if (axis == 0)
            point.x = side;
        else
            point.y = side;
        return true;
    };
    return (outX && trySide(0)) || (outY && trySide(1));
}

TerrainIntersection Terrain::TestIntersection(const Vector3& start, const Vector3& end, const Vector3& dir,
                                              IntersectedTriangle& result, uint flags) const
{
    if (!m_pHeights || m_iColumns < 2 || m_iRows < 2)
        return TERRINTERS_NONE;
    const int lastX = static_cast<int>(m_iColumns) - 2;
    const int lastY = static_cast<int>(m_iRows) - 2;
    int cx = ClampedTrunc(start.x, lastX + 1);
    int cy = ClampedTrunc(start.y, lastY + 1);
    const int endX = ClampedTrunc(end.x, lastX + 1);
    const int endY = ClampedTrunc(end.y, lastY + 1);
    const float length = (end - start).Length();
    // A component too small to divide by counts as 0, walking forward.
    const bool tinyX = !(std::fabs(dir.x) >= 0.0000001f);
    const bool tinyY = !(std::fabs(dir.y) >= 0.0000001f);
    const float invX = tinyX ? 10000000.0f : 1.0f / dir.x;
    const float invY = tinyY ? 10000000.0f : 1.0f / dir.y;
    const int stepX = tinyX || dir.x >= 0.0f ? 1 : -1;
    const int stepY = tinyY || dir.y >= 0.0f ? 1 : -1;

    // Every point of the walk is taken at its distance from the start, so
    // that the walk stays on the line however many cells it crosses.
    float walked = 0.0f;
    while (cx >= 0 && cy >= 0 && cx <= lastX && cy <= lastY) {
        const QuadCorners h = ReadQuadCorners(m_pHeights, m_iColumns, cx, cy);
        const float boundX = static_cast<float>(stepX > 0 ? cx + 1 : cx);
        const float boundY = static_cast<float>(stepY > 0 ? cy + 1 : cy);
        const float tx = std::max(walked, (boundX - start.x) * invX);
        const float ty = std::max(walked, (boundY - start.y) * invY);
        const bool alongY = ty < tx;
        const float out = alongY ? ty : tx;
        // The segment ends in this cell: the end's cell, or the cell the walk
        // stands in when it reaches the segment's length (it may pass the
        // end's cell by its corner). No cell past the end is tested.
        const bool last = (cx == endX && cy == endY) || out >= length;

        // The cell's frame: x and y from its corner, z from h00.
        const Vector3 local(start.x - static_cast<float>(cx), start.y - static_cast<float>(cy), start.z - h.h00);
        const Vector3 entry = local + dir * walked;
        const float exitZ = local.z + dir.z * out;
        const float top = std::max(std::max(h.h00, h.h10), std::max(h.h01, h.h11)) - h.h00;
        if (std::min(entry.z, exitZ) < top) {
            const Vector3 far = last ? Vector3(end.x - static_cast<float>(cx), end.y - static_cast<float>(cy),
                                               end.z - h.h00)
                                     : local + dir * out;
            const QuadCrossing hit = CrossQuad(h, entry, far, dir, INTERS_WALK_TOLERANCE, 0);
            if (hit.triangle != 0) {
                result.point = Vector3(static_cast<float>(cx) + hit.local.x, static_cast<float>(cy) + hit.local.y,
                                       h.h00 + hit.local.z);
                result.quadX = cx;
                result.quadY = cy;
                if (flags & TERRINTERS_CORNERS)
                    TriangleCorners(h, cx, cy, hit.triangle, result.corners);
                if (flags & TERRINTERS_PLANE) {
                    Vector3 corners[3];
                    TriangleCorners(h, cx, cy, hit.triangle, corners);
                    result.plane.normal = TriangleNormal(h, hit.triangle);
                    result.plane.dist = Vector3::Dot(result.plane.normal, corners[0]);
                }
                if (flags & TERRINTERS_HOLES && IsHole(cx, cy))
                    return TERRINTERS_HOLE;
                if (flags & TERRINTERS_MATERIAL)
                    result.material = GetQuadMaterialTC(static_cast<float>(cx), static_cast<float>(cy));
                return TERRINTERS_HIT;
            }
        }

        if (last)
            return TERRINTERS_NONE;
        if (alongY)
            cy += stepY;
        else
            cx += stepX;
        walked = out;
        if (walked > length - 32.0f && (walked > length || cx < 0 || cy < 0 || cx > lastX || cy > lastY))
            return TERRINTERS_NONE;
    }
    return TERRINTERS_NONE;
}

bool Terrain::LineIntersectionTC(Vector3 start, Vector3 dir, IntersectedTriangle& result, uint flags) const
{
    if (!m_pHeights || m_iColumns < 2 || m_iRows < 2)
        return false;
    const float length = dir.Length();
    if (!(length > 0.0f))
        return false;
    dir = dir * (1.0f / length);
    if (!ClampTerrainPos(start) && (!RecomputeStartIntersection(start, dir) || !ClampTerrainPos(start)))
        return false;
    if (start.z < GetHeightTC(start.x, start.y))
        return false;
    const float reach = std::max(10.0f * ((m_TerrBBox.max.x - m_TerrBBox.min.x) + (m_TerrBBox.max.y - m_TerrBBox.min.y)),
                                 64000.0f);
    Vector3 far = start + dir * reach;
    RecomputeStartIntersection(far, dir * -1.0f);
    if (!ClampTerrainPos(far))
        return false;
    return TestIntersection(start, far, dir, result, flags) == TERRINTERS_HIT;
}

bool Terrain::LineIntersectionWC(const Vector3& start, const Vector3& dir, IntersectedTriangle& result,
                                 uint flags) const
{
    const Vector3 from = WorldToTerrCoord(start);
    const Vector3 d(dir.x * m_fInvUnitScale, dir.y * m_fInvUnitScale, dir.z * m_fInvHeightScale);
    if (!LineIntersectionTC(from, d, result, flags))
        return false;
    TerrToWorldInters(result, flags & ~static_cast<uint>(TERRINTERS_START_ON_PLANE), start, start);
    return true;
}

void Terrain::TerrToWorldInters(IntersectedTriangle& result, uint flags, const Vector3& start,
                                const Vector3& end) const
{
    result.point = TerrToWorldCoord(result.point);
    if (flags & TERRINTERS_CORNERS)
        for (Vector3& corner : result.corners)
            corner = TerrToWorldCoord(corner);
    if (flags & TERRINTERS_PLANE) {
        // A normal (a, b, 1) over samples and raw heights is (a, b, u / s)
        // over world units.
        Vector3& n = result.plane.normal;
        n.z *= m_fUnitScale * m_fInvHeightScale;
        const float length = n.Length();
        if (length != 0.0f)
            n = n * (1.0f / length);
        result.plane.dist = Vector3::Dot(n, result.point);
    }
    if (flags & TERRINTERS_START_ON_PLANE) {
        const float d0 = result.plane.Distance(start);
        const float d1 = result.plane.Distance(end);
        if (d0 - d1 < INTERS_FRACTION_EPS) {
            result.point = start;
            result.plane.dist = Vector3::Dot(result.plane.normal, start);
        }
    }
}

namespace {

// One quad of the terrain against the segment start-end along dir, only
// triangle `which` when it is not 0.
TerrainIntersection TestQuadOfTerrain(const Terrain& terrain, const Vector3& start, const Vector3& end,
                                      const Vector3& dir, IntersectedTriangle& result, uint qx, uint qy,
                                      float tolerance, int which)
{
    const uint columns = terrain.GetWidth();
    const uint rows = terrain.GetHeight();
    if (!terrain.GetHeightMap() || columns < 2 || rows < 2 || qx >= columns - 1 || qy >= rows - 1)
        return TERRINTERS_NONE;
    const int x = static_cast<int>(qx);
    const int y = static_cast<int>(qy);
    const QuadCorners h = ReadQuadCorners(terrain.GetHeightMap(), columns, x, y);
    const Vector3 origin(static_cast<float>(x), static_cast<float>(y), h.h00);
    const QuadCrossing hit = CrossQuad(h, start - origin, end - origin, dir, tolerance, which);
    if (hit.triangle == 0)
        return TERRINTERS_NONE;
    result.point = origin + hit.local;
    result.fraction = hit.fraction;
    result.quadX = x;
    result.quadY = y;
    TriangleCorners(h, x, y, hit.triangle, result.corners);
    return terrain.IsHole(x, y) ? TERRINTERS_HOLE : TERRINTERS_HIT;
}

} // namespace

TerrainIntersection Terrain::TestTerrainQuad(const Vector3& start, const Vector3& end, const Vector3& dir,
                                             IntersectedTriangle& result, uint qx, uint qy, float tolerance) const
{
    return TestQuadOfTerrain(*this, start, end, dir, result, qx, qy, tolerance, 0);
}

TerrainIntersection Terrain::TestTerrainQuadSimple(const Vector3& start, const Vector3& end,
                                                   IntersectedTriangle& result, uint qx, uint qy,
                                                   float tolerance) const
{
    // p - q at both ends, in the quad's frame.
    const float ds = (start.x - static_cast<float>(qx)) - (start.y - static_cast<float>(qy));
    const float de = (end.x - static_cast<float>(qx)) - (end.y - static_cast<float>(qy));
    int which = 0;
    if (!((ds < 0.0f && de > 0.0f) || (ds > 0.0f && de < 0.0f)))
        which = ds <= 0.0f || de <= 0.0f ? 2 : 1;
    return TestQuadOfTerrain(*this, start, end, end - start, result, qx, qy, tolerance, which);
}

bool Terrain::TestIntersectionTTT(const Vector3& start, const Vector3& end, const Vector3& dir,
                                  IntersectedTriangle& result, bool holesHit) const
{
    if (!m_pHeights || m_iColumns < 2 || m_iRows < 2)
        return false;
    const auto counts = [holesHit](TerrainIntersection r) {
        return r == TERRINTERS_HIT || (r == TERRINTERS_HOLE && holesHit);
    };
    // Cells are truncated within a bounded range so that no float is cast
    // out of an int's reach; cells off the terrain are never hit.
    const int limit = static_cast<int>(std::max(m_iColumns, m_iRows)) + 1;
    const auto cell = [limit](float v) {
        if (!(v > -static_cast<float>(limit)))
            return -limit;
        return v >= static_cast<float>(limit) ? limit : static_cast<int>(std::floor(v));
    };
    const int sx = cell(start.x);
    const int sy = cell(start.y);
    const int ex = cell(end.x);
    const int ey = cell(end.y);
    const int n = std::max(std::abs(ex - sx), std::abs(ey - sy)) + 1;
    const bool longX = std::abs(ex - sx) >= std::abs(ey - sy);
    const float k = std::fabs(dir.x) <= 0.000001f ? 0.0f : dir.y / dir.x;
    const float stepX = longX ? (dir.x < 0.0f ? -1.0f : 1.0f) : (end.x - start.x) / static_cast<float>(n);
    const float stepY = longX ? (end.y - start.y) / static_cast<float>(n) : (dir.y < 0.0f ? -1.0f : 1.0f);

    float x = start.x;
    float y = start.y;
    int px = sx;
    int py = sy;
    int lastX = sx;
    int lastY = sy;
    for (int i = 0; i < n; ++i) {
        const float tolerance = static_cast<float>(i) * 0.00003125f + 0.001f;
        if (i > 0) {
            const float nx = x + stepX;
            const float ny = y + stepY;
            const int cx = cell(nx);
            const int cy = cell(ny);
            if (cx != px && cy != py) {
                // A diagonal step: the quad crossed in between first.
                float yb = (y - static_cast<float>(py)) - (x - static_cast<float>(px)) * k;
                if (cx > px)
                    yb += k;
                const int bx = yb >= 0.0f && yb <= 1.0f ? cx : px;
                const int by = yb >= 0.0f && yb <= 1.0f ? py : cy;
                if (bx >= 0 && by >= 0 &&
                    counts(TestTerrainQuad(start, end, dir, result, static_cast<uint>(bx), static_cast<uint>(by),
                                           tolerance)))
                    return true;
            }
            x = nx;
            y = ny;
            px = cx;
            py = cy;
        }
        if (px >= 0 && py >= 0 &&
            counts(TestTerrainQuad(start, end, dir, result, static_cast<uint>(px), static_cast<uint>(py), tolerance)))
            return true;
        lastX = px;
        lastY = py;
    }
    if ((lastX != ex || lastY != ey) && ex >= 0 && ey >= 0)
        return counts(TestTerrainQuad(start, end, dir, result, static_cast<uint>(ex), static_cast<uint>(ey),
                                      static_cast<float>(n) * 0.00003125f + 0.001f));
    return false;
}

bool Terrain::_OBBIntersection(const AAB& worldBox, const Matrix43* frame, const AAB* localBox) const
{
    if (!m_pHeights || m_iColumns < 2 || m_iRows < 2)
        return false;
    const AAB box = WorldToTerrAAB(worldBox);
    const int w = static_cast<int>(m_iColumns);
    const int hgt = static_cast<int>(m_iRows);
    const int x0 = std::max(0, ClampedTrunc(box.min.x, w));
    const int x1 = std::min(w - 1, ClampedTrunc(box.max.x, w) + 1);
    const int y0 = std::max(0, ClampedTrunc(box.min.y, hgt));
    const int y1 = std::min(hgt - 1, ClampedTrunc(box.max.y, hgt) + 1);
    const float zMin = std::min(box.min.z, box.max.z);
    const float zMax = std::max(box.min.z, box.max.z);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const QuadCorners h = ReadQuadCorners(m_pHeights, m_iColumns, x, y);
            if ((h.h00 < zMin && h.h10 < zMin && h.h01 < zMin && h.h11 < zMin) ||
                (h.h00 > zMax && h.h10 > zMax && h.h01 > zMax && h.h11 > zMax))
                continue;
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            const Vector3 c00 = TerrToWorldCoord(Vector3(fx, fy, h.h00));
            const Vector3 c10 = TerrToWorldCoord(Vector3(fx + 1.0f, fy, h.h10));
            const Vector3 c01 = TerrToWorldCoord(Vector3(fx, fy + 1.0f, h.h01));
            const Vector3 c11 = TerrToWorldCoord(Vector3(fx + 1.0f, fy + 1.0f, h.h11));
            const auto touches = [&](const Vector3& a, const Vector3& b, const Vector3& c) {
                return frame && localBox ? IntersectionOBBTriangle(*localBox, *frame, a, b, c)
                                         : IntersectionAABBTriangle(worldBox, a, b, c);
            };
            if (touches(c10, c00, c11) || touches(c00, c11, c01))
                return true;
        }
    }
    return false;
}

} // namespace qlr
