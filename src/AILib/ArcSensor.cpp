#include "AILib/ArcSensor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "AILib/HitZone.h"
#include "AILib/Object.h"
#include "AILib/Player.h"
#include "AILib/TargetingComponent.h"

namespace tideai {

namespace {

bool IsEnemy(const Object* owner, const Object* other)
{
    const Player* mine = dynamic_cast<const Player*>(owner->GetPlayer());
    const Player* theirs = dynamic_cast<const Player*>(other->GetPlayer());
    return mine && theirs && theirs->IsEnemyOf(mine);
}

qlr::Vector3 Flat(const qlr::Vector3& v)
{
    return qlr::Vector3(v.x, v.y, 0.0f);
}

} // namespace

ArcSensor::ArcSensor(Object* owner, const qlr::Vector3& mount, const qlr::Vector3& axis, float halfAngle,
                     float depression, float elevation)
    : AISensor(owner), m_mount(mount), m_axis(axis), m_halfAngle(halfAngle), m_depression(depression),
      m_elevation(elevation)
{
}

std::vector<int>& ArcSensor::Report(Object* object, std::vector<Object*>& objects)
{
    std::vector<Object*>& candidates = Candidates();
    const auto it = std::find(candidates.begin(), candidates.end(), object);
    if (it != candidates.end())
        return m_zoneLists[std::size_t(it - candidates.begin())];
    objects.push_back(object);
    candidates.push_back(object);
    m_zoneLists.emplace_back();
    return m_zoneLists.back();
}

bool ArcSensor::Collect(std::vector<Object*>& objects)
{
    Candidates().clear();
    m_zoneLists.clear();
    AISensor* source = GetSource();
    Object* owner = GetOwner();
    if (!source || !owner)
        return false;
    const qlr::Matrix43& matrix = owner->GetTransform();
    m_worldMount = matrix.TransformPoint(m_mount);
    m_worldAxis = Flat(matrix.TransformVector(m_axis));
    m_worldAxis.Normalize();

    // The source's list is copied: a sensor may be its own source.
    const std::vector<Object*> seen = source->GetCandidates();
    for (Object* object : seen) {
        if (!object)
            continue;
        const TargetingComponent& tc = object->GetTargeting();
        const int fallback = tc.GetDefaultHitZone();
        if (!TestsAll() && !IsEnemy(owner, object)) {
            Report(object, objects).push_back(fallback);
            continue;
        }
        qlr::Vector3 position;
        HitZone* first = tc.GetHitZone(fallback);
        if (first) {
            first->GetPosition(position);
            if (Covers(position))
                Report(object, objects).push_back(fallback);
        }
        for (int i = 0; i < tc.GetHitZoneCount(); ++i) {
            if (i == fallback)
                continue;
            tc.GetHitZone(i)->GetPosition(position);
            if (Covers(position))
                Report(object, objects).push_back(i);
        }
    }
    return true;
}

bool ArcSensor::Covers(const qlr::Vector3& point) const
{
    qlr::Vector3 d = Flat(point) - Flat(m_worldMount);
    d.Normalize();
    if (qlr::Vector3::Dot(d, m_worldAxis) < std::cos(m_halfAngle))
        return false;
    const Object* owner = GetOwner();
    const qlr::Vector3 v = owner ? owner->GetTransform().TransformVector(m_axis) : m_axis;
    float pitch = std::acos(std::clamp(qlr::Vector3::Dot(m_worldAxis, v), 0.0f, 1.0f));
    if (v.z < 0.0f)
        pitch = -pitch;
    qlr::Vector3 f = point - m_worldMount;
    f.Normalize();
    const float g = qlr::Vector3::Dot(f, d);
    const float limit = f.z > 0.0f ? pitch + m_elevation : m_depression - pitch;
    return !(std::cos(limit) > g);
}

int ArcSensor::GetTargetZones(const Object* target, std::vector<int>& zones) const
{
    const std::vector<Object*>& candidates = GetCandidates();
    const auto it = std::find(candidates.begin(), candidates.end(), target);
    if (it != candidates.end())
        zones = m_zoneLists[std::size_t(it - candidates.begin())];
    return -1;
}

bool ArcSensor::PickNearestHostile(const TargetingComponent& targeting,
                                   const std::function<bool(const Object&)>& accept, Pick& pick) const
{
    const std::vector<Object*>& candidates = GetCandidates();
    float bestDistance = std::numeric_limits<float>::max();
    bool found = false;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        Object* object = candidates[i];
        if (!object || !object->IsAlive() || !targeting.IsHostile(object) || !accept(*object))
            continue;
        const std::vector<int>& zones = m_zoneLists[i];
        HitZone* zone = zones.empty() ? nullptr : object->GetTargeting().GetHitZone(zones.front());
        if (!zone)
            continue;
        qlr::Vector3 point;
        zone->GetPosition(point);
        const float distance = (point - m_worldMount).LengthSquared();
        if (distance < bestDistance) {
            bestDistance = distance;
            pick.object = object;
            pick.zone = zones.front();
            pick.point = point;
            found = true;
        }
    }
    return found;
}

} // namespace tideai
