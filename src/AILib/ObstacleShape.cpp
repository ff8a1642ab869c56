#include "AILib/ObstacleShape.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "AILib/AIManager.h"
#include "AILib/AIPathfinderFace.h"
#include "AILib/Object.h"
#include "AILib/ObstacleEntityFace.h"
#include "AILib/ObstacleOwner.h"

namespace {

// One side's candidates of a detour: the outline points and, last, the end.
struct DetourCandidate {
    qlr::Vector3 point;
    bool isEnd;
};

float DetourSqrDistance2D(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Walks the candidates from the start: the next point is the first
// candidate past which every later candidate lies at least one unit on the
// walk's side of the line towards it (the right-hand side for side +1, the
// left for -1). The walk ends at the end point or when none qualifies.
float DetourWalk(const qlr::Vector3& start, std::vector<DetourCandidate> list, float side,
                 std::vector<qlr::Vector3>& walk)
{
    float sum = 0.0f;
    qlr::Vector3 current = start;
    for (;;) {
        std::size_t chosen = list.size();
        for (std::size_t k = 0; k < list.size() && chosen == list.size(); ++k) {
            float nx = list[k].point.y - current.y;
            float ny = -(list[k].point.x - current.x);
            const float length = std::sqrt(nx * nx + ny * ny);
            if (length > 0.0f) {
                nx /= length;
                ny /= length;
            }
            bool qualifies = true;
            for (std::size_t j = k + 1; j < list.size() && qualifies; ++j) {
                const float along = (list[j].point.x - current.x) * nx + (list[j].point.y - current.y) * ny;
                qualifies = along * side >= 1.0f;
            }
            if (qualifies)
                chosen = k;
        }
        if (chosen == list.size() || list[chosen].isEnd)
            return sum;
        const qlr::Vector3 next = list[chosen].point;
        list[chosen] = list.back();
        list.pop_back();
        walk.push_back(next);
        sum += DetourSqrDistance2D(current, next);
        current = next;
    }
}

} // namespace

ObstacleShape::ObstacleShape(int kind, float value) : m_kind(kind), m_value(value) {}

ObstacleShape::ObstacleShape(const qlr::Terrain* terrain) : m_terrain(terrain) {}

ObstacleShape::~ObstacleShape()
{
    m_ownerObject = nullptr;
    m_owner = nullptr;
    m_terrain = nullptr;
}

void ObstacleShape::HoldEntityFace(std::unique_ptr<ObstacleEntityFace> face)
{
    m_heldFace = std::move(face);
}

void ObstacleShape::SetBlocking(bool blocking)
{
    SetFlag(kBlocking, blocking);
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (tideai::AIPathfinderFace* pathfinder = manager ? manager->GetPathfinder() : nullptr)
        pathfinder->SetObstacleBlocking(this, blocking);
}

void ObstacleShape::SetOwner(Object* owner)
{
    m_ownerObject = owner;
    m_owner = owner;
}

void ObstacleShape::SetOwner(const ObstacleOwner* owner)
{
    m_ownerObject = nullptr;
    m_owner = owner;
}

std::uint32_t ObstacleShape::GetOwnerSerial() const
{
    return m_ownerObject ? m_ownerObject->GetSerial() : 0;
}

bool ObstacleShape::IsIgnoredBy(const Object* querying) const
{
    return querying && ((querying->GetObstacleIgnoreMask() >> (m_category % 32u)) & 1u) != 0;
}

float ObstacleShape::RadiusOf(const Object* object)
{
    const AITuningRecord* info = object ? object->GetNavigationProfile() : nullptr;
    return info ? info->radius : 0.0f;
}

bool ObstacleShape::RotationMatters(float angle) const
{
    return std::fabs(angle) > 5.0f;
}

void ObstacleShape::FindDetour(const qlr::Vector3& start, const qlr::Vector3& end, float margin,
                               std::vector<qlr::Vector3>& out) const
{
    qlr::AAB box;
    GetWorldBox(box);
    const std::vector<qlr::Vector3> corners = {qlr::Vector3(box.min.x, box.min.y, start.z),
                                               qlr::Vector3(box.max.x, box.min.y, start.z),
                                               qlr::Vector3(box.max.x, box.max.y, start.z),
                                               qlr::Vector3(box.min.x, box.max.y, start.z)};
    DetourAround(start, end, margin, corners, out);
}

void ObstacleShape::DetourAround(const qlr::Vector3& start, const qlr::Vector3& end, float margin,
                                 const std::vector<qlr::Vector3>& outline, std::vector<qlr::Vector3>& out) const
{
    const qlr::Vector3 d = (end - start).Normalized();
    const qlr::Vector3 s = qlr::Vector3::Cross(d, qlr::Vector3(0.0f, 0.0f, 1.0f)).Normalized();
    const float c = qlr::Vector3::Dot(s, start);
    std::vector<DetourCandidate> left, right;
    for (const qlr::Vector3& point : outline)
        (qlr::Vector3::Dot(s, point) < c ? left : right).push_back(DetourCandidate{point, false});
    left.push_back(DetourCandidate{end, true});
    right.push_back(DetourCandidate{end, true});

    std::vector<qlr::Vector3> leftWalk, rightWalk;
    const float leftSum = DetourWalk(start, std::move(left), 1.0f, leftWalk);
    const float rightSum = DetourWalk(start, std::move(right), -1.0f, rightWalk);
    const std::vector<qlr::Vector3>& walk = leftSum < rightSum ? leftWalk : rightWalk;

    qlr::Vector3 centre;
    GetPosition(centre);
    for (const qlr::Vector3& point : walk)
        out.push_back(point + (point - centre).Normalized() * (margin + 1.0f));
}

bool ObstacleShape::IsPointClear(const qlr::Vector3& point, const NavUnit* unit) const
{
    return IsFree(point, dynamic_cast<const Object*>(unit));
}

bool ObstacleShape::IsSegmentClear(const qlr::Vector3& from, const qlr::Vector3& to, const NavUnit* unit) const
{
    qlr::Vector3 firstHit, secondHit;
    return IsSegmentFree(from, to, firstHit, secondHit, dynamic_cast<const Object*>(unit));
}

bool ObstacleShape::IsSphereClear(const qlr::Vector3& centre, float radius, const ObstacleOwner* agent) const
{
    qlr::Matrix43 at;
    at.SetIdentity();
    at[3] = centre;
    const qlr::AAB box(-radius, -radius, -radius, radius, radius, radius);
    return IsBoxFree(box, at, dynamic_cast<const Object*>(agent));
}

bool ObstacleShape::IsClearFor(const ObstacleShape& shape, const ObstacleOwner* agent, const qlr::Vector3& centre,
                               float radius)
{
    if (agent && agent == shape.m_owner)
        return true;
    if (!shape.IsActive())
        return true;
    qlr::Vector3 at = centre;
    if (shape.m_owner) {
        qlr::Vector3 v = shape.m_owner->GetCurrentVelocity();
        if (std::fabs(v.x) >= kMovingSpeed || std::fabs(v.y) >= kMovingSpeed || std::fabs(v.z) >= kMovingSpeed) {
            v.Normalize();
            at = at + v * radius;
        }
    }
    return shape.IsSphereClear(at, radius, agent);
}
