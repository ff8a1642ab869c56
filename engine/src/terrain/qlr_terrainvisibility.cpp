// Whether the terrain blocks the line between two points, and how far a
// movement trace gets before it meets the terrain; both walk the ray of
// qlr_terrainintersection.cpp.
#include <cmath>

#include "materials/qlr_material.h"
#include "terrain/qlr_terrain.h"

namespace qlr {

namespace {

// The skin a trace keeps in front of the surface (world units).
constexpr float TRACE_SKIN = 0.03125f;

uint PhysicsValueOf(const Material* material)
{
    return material ? material->GetSurfParms() : 0;
}

} // namespace

TerrainVisiblePoint Terrain::IsPointVisibleTC(Vector3 from, Vector3 to, IntersectedTriangle& result,
                                              uint flags) const
{
    if (!m_pHeights || m_iColumns < 2 || m_iRows < 2)
        return TERRVIS_OUTSIDE;
    Vector3 d = to - from;
    const float squared = Vector3::Dot(d, d);
    if (squared < 0.0000001f)
        return TERRVIS_VISIBLE;
    if (!std::isfinite(squared))
        return TERRVIS_OUTSIDE;
    d = d * (1.0f / std::sqrt(squared));
    // A backward line starting on a cell's edge starts in the cell it goes
    // into.
    if (d.x < 0.0f && from.x - std::trunc(from.x) < 0.0001f)
        from.x = std::trunc(from.x) - 0.0001f;
    if (d.y < 0.0f && from.y - std::trunc(from.y) < 0.0001f)
        from.y = std::trunc(from.y) - 0.0001f;
    if (!ClampTerrainPos(from) && (!RecomputeStartIntersection(from, d) || !ClampTerrainPos(from)))
        return TERRVIS_OUTSIDE;

    const float h = GetHeightTC(from.x, from.y);
    if (from.z < h) {
        result.point = Vector3(from.x, from.y, h);
        Vector3 corners[3];
        GetTriangleTC(from.x, from.y, corners[0], corners[1], corners[2]);
        if (flags & TERRINTERS_CORNERS)
            for (int i = 0; i < 3; ++i)
                result.corners[i] = corners[i];
        if (flags & TERRINTERS_MATERIAL)
            result.material = GetQuadMaterialTC(from.x, from.y);
        if (flags & TERRINTERS_PLANE) {
            result.plane.normal = Vector3::Cross(corners[1] - corners[0], corners[2] - corners[0]);
            result.plane.dist = Vector3::Dot(result.plane.normal, corners[0]);
        }
        return TERRVIS_HIDDEN;
    }

    if (!ClampTerrainPos(to) && (!RecomputeStartIntersection(to, d * -1.0f) || !ClampTerrainPos(to)))
        return TERRVIS_OUTSIDE;
    // The walk stops at a hole as at ground.
    return TestIntersection(from, to, d, result, flags) != TERRINTERS_NONE ? TERRVIS_HIDDEN : TERRVIS_VISIBLE;
}

TerrainVisiblePoint Terrain::IsPointVisibleWC(const Vector3& from, const Vector3& to, IntersectedTriangle& result,
                                              uint flags) const
{
    const TerrainVisiblePoint seen = IsPointVisibleTC(WorldToTerrCoord(from), WorldToTerrCoord(to), result, flags);
    if (seen == TERRVIS_HIDDEN)
        TerrToWorldInters(result, flags, from, to);
    return seen;
}

bool Terrain::Trace(TerrainTrace* trace) const
{
    const Vector3& start = trace->start;
    const Vector3& end = trace->end;
    if (std::fabs(start.x - end.x) < 1.0f && std::fabs(start.y - end.y) < 1.0f) {
        // A short, nearly vertical move meets the plane under its start.
        MPlane plane;
        if (!GetPlaneWC(start, plane))
            return true;
        const float d0 = plane.Distance(start);
        const float d1 = plane.Distance(end);
        if (d0 > 0.0f && d1 > 0.0f)
            return true;
        float f = 0.0f;
        if ((d0 >= 0.0f || d1 >= 0.0f) && d0 != d1)
            f = d0 / (d0 - d1);
        if (f > 1.0f)
            return true;
        // Distances that overflow give no number: the move stays where it is.
        if (!(f >= 0.0f))
            f = 0.0f;
        float tx, ty;
        WorldToTerrCoord(start.x, start.y, tx, ty);
        trace->fraction = f;
        trace->hit = 1;
        trace->plane = plane;
        trace->material = GetQuadMaterialTC(tx, ty);
        trace->surface = PhysicsValueOf(trace->material);
        return false;
    }

    IntersectedTriangle result;
    if (IsPointVisibleWC(start, end, result,
                         TERRINTERS_PLANE | TERRINTERS_CORNERS | TERRINTERS_MATERIAL | TERRINTERS_START_ON_PLANE) !=
        TERRVIS_HIDDEN)
        return true;
    trace->plane = result.plane;
    trace->hit = 1;
    trace->material = result.material;
    trace->surface = PhysicsValueOf(result.material);
    const float d0 = result.plane.Distance(start);
    const float d1 = result.plane.Distance(end);
    float f;
    if (d0 <= d1) {
        // The move does not run into the plane.
        if (std::fabs(d0) < 0.01f)
            return false;
        f = d1 <= d0 + TRACE_SKIN ? 1.0f : (d0 + TRACE_SKIN) / d1;
    } else {
        const float den = (d0 - TRACE_SKIN) - d1;
        f = den <= 0.000001f ? 0.0f : (d0 - TRACE_SKIN) / den;
    }
    trace->fraction = f > 1.0f ? 1.0f : (f >= 0.0f ? f : 0.0f);
    return false;
}

} // namespace qlr
