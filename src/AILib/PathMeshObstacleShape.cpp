#include "AILib/PathMeshObstacleShape.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include "AILib/ObstacleEntityFace.h"
#include "AILib/Pathfinding/NavUtilities.h"
#include "AILib/ScopedMutexLock.h"
#include "core/qlr_logseam.h"
#include "math/qlr_intersection.h"
#include "models/qlr_meshobject.h"

namespace {

const qlr::AAB kEmptyMeshBox(FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);
// An edge's record: first vertex, second vertex, first side's polygon,
// second side's polygon.
constexpr unsigned kMeshEdgeWords = 4;

float MeshSqrDistance2D(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Whether the segment touches the box: no when both ends lie beyond one
// side, yes when an end lies inside, else the engine's segment-box test.
bool MeshSegmentTouchesBox(const qlr::Vector3& a, const qlr::Vector3& b, const qlr::AAB& box)
{
    const unsigned ca = qlr::OutCode(a, box.min, box.max);
    const unsigned cb = qlr::OutCode(b, box.min, box.max);
    if (ca & cb)
        return false;
    if (ca == 0 || cb == 0)
        return true;
    return qlr::_IntersectionLineAABB(a, b, box.min, box.max, ca);
}

} // namespace

PathMeshObstacleShape* PathMeshObstacleShape::Create(ObstacleEntityFace* entity, const qlr::XPathMesh* mesh,
                                                     const qlr::Terrain* terrain)
{
    if (!entity || !mesh)
        return nullptr;
    const char* name = mesh->name.cstr() ? mesh->name.cstr() : "";
    const unsigned vertexCount = mesh->points.Count();
    const unsigned edgeCount = mesh->quads.Count() / kMeshEdgeWords;
    std::vector<std::vector<qlr::Vector3>> polygons;
    for (unsigned p = 0; p < mesh->links.Count(); ++p) {
        const unsigned first = mesh->links[p].a;
        const unsigned count = mesh->links[p].b;
        if (count < 3) {
            qlr::LogSeamF(3, "Path mesh '%s': polygon %u has %u edges", name, p, count);
            return nullptr;
        }
        if (first + count > mesh->values.Count()) {
            qlr::LogSeamF(3, "Path mesh '%s': polygon %u runs past the edge list", name, p);
            return nullptr;
        }
        std::vector<qlr::Vector3> vertices;
        for (unsigned j = 0; j < count; ++j) {
            const unsigned edge = mesh->values[first + j];
            if (edge >= edgeCount) {
                qlr::LogSeamF(3, "Path mesh '%s': polygon %u names edge %u of %u", name, p, edge, edgeCount);
                return nullptr;
            }
            const ushort* record = &mesh->quads[edge * kMeshEdgeWords];
            if (record[0] >= vertexCount || record[1] >= vertexCount) {
                qlr::LogSeamF(3, "Path mesh '%s': edge %u names a vertex past %u", name, edge, vertexCount);
                return nullptr;
            }
            const bool firstSide = record[3] != p || record[2] == p;
            const qlr::XPathPoint& v = mesh->points[firstSide ? record[0] : record[1]];
            vertices.emplace_back(v.x, v.y, v.z);
        }
        polygons.push_back(std::move(vertices));
    }
    return new PathMeshObstacleShape(entity, mesh, terrain, std::move(polygons));
}

PathMeshObstacleShape::PathMeshObstacleShape(ObstacleEntityFace* entity, const qlr::XPathMesh* mesh,
                                             const qlr::Terrain* terrain,
                                             std::vector<std::vector<qlr::Vector3>> polygons)
    : ObstacleShape(terrain), m_entity(entity), m_mesh(mesh), m_polygons(std::move(polygons))
{
    qlr::AAB visual;
    m_entity->GetVisualBox(visual);
    m_localBox =
        qlr::AAB(mesh->box.min.x, mesh->box.min.y, visual.min.z, mesh->box.max.x, mesh->box.max.y, visual.max.z);
}

bool PathMeshObstacleShape::IsLocalPointFree(const qlr::Vector3& p) const
{
    if (p.x < m_localBox.min.x || p.x > m_localBox.max.x || p.y < m_localBox.min.y || p.y > m_localBox.max.y)
        return true;
    for (const std::vector<qlr::Vector3>& polygon : m_polygons) {
        bool inside = true;
        const std::size_t k = polygon.size();
        for (std::size_t j = 0; j < k && inside; ++j) {
            const qlr::Vector3& v = polygon[j];
            const qlr::Vector3& w = polygon[(j + 1) % k];
            const float ex = v.x - w.x;
            const float ey = v.y - w.y;
            // N = (-E.y, E.x): inside while N.V >= N.P for every edge.
            inside = -ey * v.x + ex * v.y >= -ey * p.x + ex * p.y;
        }
        if (inside)
            return false;
    }
    return true;
}

bool PathMeshObstacleShape::IsFree(const qlr::Vector3& point, const Object* querying) const
{
    if (IsIgnoredBy(querying) || !IsActive())
        return true;
    ScopedMutexLock lock(m_entity->GetWorldMutex());
    return IsLocalPointFree(m_entity->CoordToLocal(point));
}

bool PathMeshObstacleShape::IsSegmentFree(const qlr::Vector3& from, const qlr::Vector3& to, qlr::Vector3& firstHit,
                                          qlr::Vector3& secondHit, const Object* querying) const
{
    if (IsIgnoredBy(querying) || !IsActive())
        return true;
    ScopedMutexLock lock(m_entity->GetWorldMutex());
    const qlr::Vector3 a = m_entity->CoordToLocal(from);
    const qlr::Vector3 b = m_entity->CoordToLocal(to);
    if (!MeshSegmentTouchesBox(a, b, m_localBox))
        return true;
    bool hit = false;
    qlr::Vector3 nearStart, nearEnd;
    float bestStart = FLT_MAX, bestEnd = FLT_MAX;
    const qlr::Vector2 a2(a.x, a.y), b2(b.x, b.y);
    for (const std::vector<qlr::Vector3>& polygon : m_polygons) {
        const std::size_t k = polygon.size();
        for (std::size_t j = 0; j < k; ++j) {
            const qlr::Vector3& v = polygon[j];
            const qlr::Vector3& w = polygon[(j + 1) % k];
            qlr::Vector2 crossing;
            if (LineIntersect2D(a2, b2, qlr::Vector2(v.x, v.y), qlr::Vector2(w.x, w.y), true, crossing) !=
                kLinesMeet)
                continue;
            const qlr::Vector3 c(crossing.x, crossing.y, 0.0f);
            hit = true;
            if (const float d = MeshSqrDistance2D(c, a); d < bestStart) {
                bestStart = d;
                nearStart = c;
            }
            if (const float d = MeshSqrDistance2D(c, b); d < bestEnd) {
                bestEnd = d;
                nearEnd = c;
            }
        }
    }
    if (!hit)
        return true;
    firstHit = m_entity->CoordToParent(nearStart);
    secondHit = m_entity->CoordToParent(nearEnd);
    return false;
}

bool PathMeshObstacleShape::IsBoxFree(const qlr::AAB&, const qlr::Matrix43& transform, const Object* querying) const
{
    return IsFree(transform[3], querying);
}

void PathMeshObstacleShape::FindDetour(const qlr::Vector3& start, const qlr::Vector3& end, float margin,
                                       std::vector<qlr::Vector3>& out) const
{
    std::vector<qlr::Vector3> outline;
    {
        ScopedMutexLock lock(m_entity->GetWorldMutex());
        for (const qlr::XPathPoint& v : m_mesh->points)
            outline.push_back(m_entity->CoordToParent(qlr::Vector3(v.x, v.y, v.z)));
    }
    DetourAround(start, end, margin, outline, out);
}

void PathMeshObstacleShape::GetWorldBox(qlr::AAB& out) const
{
    if (!IsActive()) {
        out = kEmptyMeshBox;
        return;
    }
    out = kEmptyMeshBox;
    ScopedMutexLock lock(m_entity->GetWorldMutex());
    for (int corner = 0; corner < 8; ++corner) {
        const qlr::Vector3 local((corner & 1) ? m_localBox.max.x : m_localBox.min.x,
                                 (corner & 2) ? m_localBox.max.y : m_localBox.min.y,
                                 (corner & 4) ? m_localBox.max.z : m_localBox.min.z);
        const qlr::Vector3 p = m_entity->CoordToParent(local);
        for (int axis = 0; axis < 3; ++axis) {
            out.min[axis] = std::fmin(out.min[axis], p[axis]);
            out.max[axis] = std::fmax(out.max[axis], p[axis]);
        }
    }
}

void PathMeshObstacleShape::GetLocalBox(qlr::AAB& out) const
{
    out = IsActive() ? m_localBox : kEmptyMeshBox;
}

void PathMeshObstacleShape::GetPosition(qlr::Vector3& out) const
{
    if (!IsActive()) {
        out = qlr::Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    ScopedMutexLock lock(m_entity->GetWorldMutex());
    out = m_entity->GetTranslation();
}

float PathMeshObstacleShape::GetPitch() const
{
    ScopedMutexLock lock(m_entity->GetWorldMutex());
    return m_entity->GetPitchAngle();
}

bool PathMeshObstacleShape::RotationMatters(float angle) const
{
    const float reach =
        std::fmax(std::hypot(m_localBox.min.x, m_localBox.min.y), std::hypot(m_localBox.max.x, m_localBox.max.y));
    return std::sin(std::fabs(angle) * 3.14159265358979f / 180.0f) * reach > 32.0f;
}
