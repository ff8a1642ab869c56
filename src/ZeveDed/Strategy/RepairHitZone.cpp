#include "ZeveDed/Strategy/RepairHitZone.h"

#include <algorithm>

#include "ZeveDed/Strategy/RepairOwner.h"
#include "datalib/DataTemplateStore.h"

RepairHitZone::RepairHitZone(InteractiveRepairZone* zone, const CHitZoneTemplate* row, float health)
    : m_zone(zone), m_row(row), m_health(health)
{
}

int RepairHitZone::GetRowId() const
{
    return m_row ? m_row->ID : -1;
}

float RepairHitZone::DistanceTo(const qlr::Vector3& point) const
{
    return (m_volumeOrigin - point).Length();
}

void RepairHitZone::BuildVolume(RepairOwner* owner)
{
    m_hasVolume = false;
    qlr::Entity* component = GetComponent();
    if (!owner || !component || owner->IsClient())
        return;
    qlr::Vector3 origin(0.0f, 0.0f, 0.0f);
    float radius = 0.0f;
    if (!owner->MeasureHitVolume(*this, origin, radius))
        return;
    m_hasVolume = true;
    m_volumeOrigin = origin;
    m_volumeRadius = radius;
    if (m_health <= 0.0f)
        KnockOut(owner, m_volumeOrigin);
}

void RepairHitZone::SetHealth(RepairOwner* owner, float value)
{
    const float old = m_health;
    m_health = value;
    if (owner)
        if (qlr::Entity* component = GetComponent())
            owner->SetComponentHealth(component, value);
    if (old > 0.0f && value <= 0.0f && m_hasVolume)
        KnockOut(owner, m_volumeOrigin);
}

void RepairHitZone::TakeLoss(RepairOwner* owner, float amount)
{
    m_health = std::max(m_health - amount, 0.0f);
    if (owner)
        if (qlr::Entity* component = GetComponent())
            owner->SetComponentHealth(component, m_health);
    if (m_health <= 0.0f)
        KnockOut(owner, m_hasVolume ? m_volumeOrigin : m_position);
}

void RepairHitZone::KnockOut(RepairOwner* owner, const qlr::Vector3& at)
{
    if (!(m_flags & FlagIntact))
        return;
    m_position = at;
    if (owner)
        if (qlr::Entity* component = GetComponent())
            owner->DropComponent(component, at);
    m_flags &= ~(FlagIntact | FlagArmed);
}

void RepairHitZone::Rebuild(RepairOwner* owner)
{
    const bool knockedOut = !(m_flags & FlagIntact);
    m_flags = (m_flags & FlagOwnsComponent) | StartFlags;
    if (owner)
        if (qlr::Entity* component = GetComponent()) {
            if (knockedOut)
                owner->RestoreComponent(component);
            BuildVolume(owner);
        }
}

void RepairHitZone::SetComponent(RepairOwner* owner, qlr::Entity* component, bool owned)
{
    if (GetComponent() != component)
        ReleaseComponent(owner);
    m_component = qlr::EntityRef(component);
    if (owned && component)
        m_flags |= FlagOwnsComponent;
    else
        m_flags &= ~FlagOwnsComponent;
}

void RepairHitZone::ReleaseComponent(RepairOwner* owner)
{
    qlr::Entity* component = GetComponent();
    if (component && (m_flags & FlagOwnsComponent) && owner)
        owner->DeleteComponent(component);
    m_component = qlr::EntityRef();
    m_hasVolume = false;
    m_flags &= ~FlagOwnsComponent;
}

void RepairHitZone::Restore(std::uint32_t flags, float health, const qlr::Vector3& position, qlr::Entity* component)
{
    m_flags = flags;
    m_health = health;
    m_position = position;
    m_component = qlr::EntityRef(component);
    m_hasVolume = false;
}
