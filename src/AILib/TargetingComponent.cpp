#include "AILib/TargetingComponent.h"

#include <algorithm>
#include <cmath>

#include "AILib/AIManager.h"
#include "AILib/AITargetMemoryFace.h"
#include "AILib/LineOfSightTester.h"
#include "AILib/Object.h"
#include "AILib/RelationTable.h"
#include "core/qlr_serialize.h"

namespace tideai {

void TargetingComponent::ApplyDamage(float amount, Object*)
{
    m_health = std::max(m_health - amount, 0.0f);
}

void TargetingComponent::AddHitZone(std::unique_ptr<HitZone> zone)
{
    if (!zone)
        return;
    zone->SetIndex(static_cast<std::int32_t>(m_hitZones.size()));
    m_hitZones.push_back(std::move(zone));
}

void TargetingComponent::ClearHitZones()
{
    m_hitZones.clear();
    m_defaultHitZone = -1;
}

HitZone* TargetingComponent::GetHitZone(int index) const
{
    if (index < 0 || index >= GetHitZoneCount())
        return nullptr;
    return m_hitZones[static_cast<std::size_t>(index)].get();
}

namespace {

int PickNearest(const std::vector<std::unique_ptr<HitZone>>& zones, const qlr::Vector3& point, bool containing,
                int fallback)
{
    int best = -1;
    float bestDistance = 3.4028235e38f;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        HitZone& zone = *zones[i];
        if (!zone.IsActive() || (containing && !zone.Contains(point)))
            continue;
        const float distance = zone.DistanceTo(point);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best >= 0 ? best : fallback;
}

} // namespace

int TargetingComponent::PickHitZoneNearest(const qlr::Vector3& point) const
{
    return PickNearest(m_hitZones, point, false, m_defaultHitZone);
}

int TargetingComponent::FindHitZoneAt(const qlr::Vector3& point) const
{
    return PickNearest(m_hitZones, point, true, m_defaultHitZone);
}

bool TargetingComponent::IsTargetInLOS(Object* target) const
{
    AIManager* manager = AIManager::GetInstance();
    if (!target || !manager)
        return false;
    return manager->GetRelationTable().CanSee(m_owner, target, false);
}

bool TargetingComponent::WillTargetBeInLOS(const qlr::Vector3& fromPoint, Object* target) const
{
    if (!target || !m_tester)
        return false;
    qlr::Vector3 position;
    target->GetPositionLocked(position);
    return m_tester->TestPoint(position, fromPoint, target, m_owner, 0) != 0.0f;
}

void TargetingComponent::RefreshMemory(const std::vector<Object*>& candidates)
{
    if (m_memory)
        m_memory->Refresh(m_owner, candidates);
}

void TargetingComponent::Clear()
{
    m_target = nullptr;
    m_memory = nullptr;
    m_savedTarget = nullptr;
}

void TargetingComponent::Write(qlr::SerializeOutputAdapter& out, const Object* target) const
{
    out.WriteFloat(m_health);
    out.WriteFloat(m_reaction);
    out.WriteBool(m_attackable);
    out.WriteBool(m_attacking);
    out.WriteUInt32(m_combatBehaviour);
    out.WriteReference(Object::kSaveTag, target);
}

bool TargetingComponent::Read(qlr::SerializeInputAdapter& in)
{
    const float health = in.ReadFloat();
    const float reaction = in.ReadFloat();
    const bool attackable = in.ReadBool();
    const bool attacking = in.ReadBool();
    const std::uint32_t combatBehaviour = in.ReadUInt32();
    const void* target = in.ReadReference(Object::kSaveTag);
    if (in.HasReadError() || !std::isfinite(health) || health < 0.0f || health > 1.0f || !std::isfinite(reaction)) {
        in.SetReadError();
        return false;
    }
    m_health = health;
    m_reaction = reaction;
    m_attackable = attackable;
    m_attacking = attacking;
    m_combatBehaviour = combatBehaviour;
    m_target = nullptr;
    m_savedTarget = target;
    return true;
}

} // namespace tideai
