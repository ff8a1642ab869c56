// The terrain's intersection, sight and drawing answers, in their simple
// form until the terrain's intersection and drawing code exists: boxes and
// sight lines meet flat ground at the terrain's lowest height within its
// rectangle; segments meet the grid's triangles (cell by cell); the
// drawing calls keep the blocks handed over in a frame and count
// themselves.
#include <cmath>

#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"

namespace qlr {

bool Terrain::_OBBIntersection(const AAB& box, const Matrix43* matrix, const AAB*) const
{
    const AAB b = matrix ? AAB::Transform(box, *matrix) : box;
    return b.min.x <= m_BBox.max.x && b.max.x >= m_BBox.min.x && b.min.y <= m_BBox.max.y &&
           b.max.y >= m_BBox.min.y && b.min.z <= m_BBox.min.z;
}

int Terrain::IsPointVisibleWC(const Vector3& start, const Vector3& end, void*, uint) const
{
    const float g = m_BBox.min.z;
    const float a = start.z - g;
    const float b = end.z - g;
    if ((a > 0.0f && b > 0.0f) || (a < 0.0f && b < 0.0f) || a == b)
        return 0;
    const float t = a / (a - b);
    const float x = start.x + (end.x - start.x) * t;
    const float y = start.y + (end.y - start.y) * t;
    return x >= m_BBox.min.x && x <= m_BBox.max.x && y >= m_BBox.min.y && y <= m_BBox.max.y ? 1 : 0;
}

namespace {

// The segment from a to b meets the triangle (c0, c1, c2): fraction and
// barycentric coordinates, edges widened by the tolerance.
bool SegmentMeetsTriangle(const Vector3& a, const Vector3& b, const Vector3& c0, const Vector3& c1,
                          const Vector3& c2, float tolerance, float& t, float& bu, float& bv)
{
    const Vector3 d = b - a;
    const Vector3 e1 = c1 - c0;
    const Vector3 e2 = c2 - c0;
    const Vector3 p = Vector3::Cross(d, e2);
    const float det = Vector3::Dot(e1, p);
    if (!(std::fabs(det) > 1e-12f))
        return false;
    const float inv = 1.0f / det;
    const Vector3 s = a - c0;
    bu = Vector3::Dot(s, p) * inv;
    if (bu < -tolerance || bu > 1.0f + tolerance)
        return false;
    const Vector3 q = Vector3::Cross(s, e1);
    bv = Vector3::Dot(d, q) * inv;
    if (bv < -tolerance || bu + bv > 1.0f + tolerance)
        return false;
    t = Vector3::Dot(e2, q) * inv;
    return t >= 0.0f && t <= 1.0f;
}

} // namespace

bool Terrain::TestTerrainQuadSimple(const Vector3& start, const Vector3& end, TerrainTriangle& out, int cellX,
                                    int cellY, float tolerance) const
{
    if (!m_pHeights || cellX < 0 || cellY < 0 || cellX >= GetSizeX() - 1 || cellY >= GetSizeY() - 1)
        return false;
    const auto height = [this](int x, int y) {
        return static_cast<float>(static_cast<int>(m_pHeights[static_cast<size_t>(y) * m_iColumns + x]) -
                                  SAMPLE_ZERO);
    };
    const float x0 = static_cast<float>(cellX);
    const float y0 = static_cast<float>(cellY);
    const Vector3 p00(x0, y0, height(cellX, cellY));
    const Vector3 p10(x0 + 1.0f, y0, height(cellX + 1, cellY));
    const Vector3 p01(x0, y0 + 1.0f, height(cellX, cellY + 1));
    const Vector3 p11(x0 + 1.0f, y0 + 1.0f, height(cellX + 1, cellY + 1));
    // The two triangles as the physics shape makes them.
    const Vector3 triangles[2][3] = {{p11, p10, p00}, {p00, p11, p01}};
    bool hit = false;
    for (const auto& c : triangles) {
        float t, bu, bv;
        if (!SegmentMeetsTriangle(start, end, c[0], c[1], c[2], tolerance, t, bu, bv) ||
            (hit && !(t < out.fraction)))
            continue;
        hit = true;
        out.corners[0] = c[0];
        out.corners[1] = c[1];
        out.corners[2] = c[2];
        out.fraction = t;
        const Vector3 at = start + (end - start) * t;
        out.u = at.x / static_cast<float>(GetSizeX() - 1);
        out.v = at.y / static_cast<float>(GetSizeY() - 1);
    }
    return hit;
}

bool Terrain::TestIntersectionTTT(const Vector3& start, const Vector3& end, const Vector3&, TerrainTriangle& out,
                                  uint) const
{
    if (GetSizeX() < 2 || GetSizeY() < 2 || !m_pHeights)
        return false;
    // Walks the cells the segment's shadow crosses, nearest first; the walk
    // is bounded by the grid.
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const int lastX = GetSizeX() - 2;
    const int lastY = GetSizeY() - 2;
    auto cell = [](float c, int last) {
        if (!(c > 0.0f))
            return 0;
        return c >= static_cast<float>(last) ? last : static_cast<int>(c);
    };
    int x = cell(start.x, lastX);
    int y = cell(start.y, lastY);
    const int endX = cell(end.x, lastX);
    const int endY = cell(end.y, lastY);
    const int stepX = dx > 0.0f ? 1 : -1;
    const int stepY = dy > 0.0f ? 1 : -1;
    const float big = 3.0e38f;
    const float deltaX = dx != 0.0f ? std::fabs(1.0f / dx) : big;
    const float deltaY = dy != 0.0f ? std::fabs(1.0f / dy) : big;
    float nextX =
        dx != 0.0f ? ((stepX > 0 ? static_cast<float>(x + 1) - start.x : start.x - static_cast<float>(x)) * deltaX)
                   : big;
    float nextY =
        dy != 0.0f ? ((stepY > 0 ? static_cast<float>(y + 1) - start.y : start.y - static_cast<float>(y)) * deltaY)
                   : big;
    for (int guard = GetSizeX() + GetSizeY(); guard > 0; --guard) {
        if (TestTerrainQuadSimple(start, end, out, x, y, 0.001f))
            return true;
        if (x == endX && y == endY)
            return false;
        if (x != endX && (y == endY || nextX < nextY)) {
            x += stepX;
            nextX += deltaX;
        } else {
            y += stepY;
            nextY += deltaY;
        }
        if (x < 0 || y < 0 || x > lastX || y > lastY)
            return false;
    }
    return false;
}

bool Terrain::InsertVisibleBlock(TerrainBlock* block, uint frame, float distance, uint windMask)
{
    if (m_iVisFrame != frame) {
        m_iVisFrame = frame;
        ResetVisibleBlocks();
    }
    m_Visible.Insert(VisibleBlock{block, distance, windMask});
    return true;
}

void Terrain::Prepare(MaterialHost*, const ViewFrustum&, uint, uint)
{
    ++m_iPrepares;
}

void Terrain::Render(MaterialHost*, const ViewFrustum&, uint)
{
    ++m_iRenders;
}

} // namespace qlr
