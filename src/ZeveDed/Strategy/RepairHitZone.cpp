#include "ZeveDed/Strategy/RepairHitZone.h"

#include <algorithm>

#include "ZeveDed/Strategy/RepairOwner.h"
#include "datalib/DataTemplateStore.h"

RepairHitZone::RepairHitZone(InteractiveRepairZone* zone, const CHitZoneTemplate* row, float health)
    : m_zone(zone), m_row(row), m_health(health)
{
}

RepairHitZone::~RepairHitZone() = default;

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
    if (!owner || !component || owner->IsClient()) {
        DropVolume(owner);
        return;
    }
    qlr::Vector3 origin(0.0f, 0.0f, 0.0f);
    float radius = 0.0f;
    if (!owner->MeasureHitVolume(*this, origin, radius)) {
        DropVolume(owner);
        return;
    }
    m_hasVolume = true;
    m_volumeOrigin = origin;
    m_volumeRadius = radius;
    // The AI's sphere stays where it was registered: one that moved is
    // registered anew, the old one disarmed.
    if (m_aiVolume >= 0 && (m_aiOrigin != origin || m_aiRadius != radius)) {
        owner->ArmHitVolume(m_aiVolume, false);
        m_aiVolume = -1;
    }
    if (m_aiVolume < 0) {
        m_aiVolume = owner->RegisterHitVolume(m_row ? m_row->Name.c_str() : "", origin, radius);
        m_aiOrigin = origin;
        m_aiRadius = radius;
    } else {
        owner->ArmHitVolume(m_aiVolume, true);
    }
    if (m_health <= 0.0f)
        KnockOut(owner, m_volumeOrigin);
}

void RepairHitZone::DropVolume(RepairOwner* owner)
{
    m_hasVolume = false;
    if (owner && m_aiVolume >= 0)
        owner->ArmHitVolume(m_aiVolume, false);
}

void RepairHitZone::SetHealth(RepairOwner* owner, float value, bool announce)
{
    const float old = m_health;
    m_health = value;
    if (owner)
        if (qlr::Entity* component = GetComponent())
            owner->SetComponentHealth(component, value);
    UpdateEffect(owner, announce);
    if (old > 0.0f && value <= 0.0f && m_hasVolume)
        KnockOut(owner, m_volumeOrigin);
}

void RepairHitZone::TakeLoss(RepairOwner* owner, float amount)
{
    m_health = std::max(m_health - amount, 0.0f);
    if (owner)
        if (qlr::Entity* component = GetComponent())
            owner->SetComponentHealth(component, m_health);
    UpdateEffect(owner, true);
    if (m_health <= 0.0f)
        KnockOut(owner, m_hasVolume ? m_volumeOrigin : m_position);
}

void RepairHitZone::KnockOut(RepairOwner* owner, const qlr::Vector3& at)
{
    if (!(m_flags & FlagIntact))
        return;
    m_position = at;
    if (m_effect && owner) {
        qlr::Vector3 bone(0.0f, 0.0f, 0.0f);
        if (owner->GetEffectPosition(*m_effect, bone))
            m_position = bone;
    }
    if (owner)
        if (qlr::Entity* component = GetComponent())
            owner->DropComponent(component, m_position);
    if (owner && m_aiVolume >= 0)
        owner->ArmHitVolume(m_aiVolume, false);
    m_flags &= ~(FlagIntact | FlagArmed);
}

void RepairHitZone::Rebuild(RepairOwner* owner)
{
    const bool knockedOut = !(m_flags & FlagIntact);
    m_flags = (m_flags & FlagOwnsComponent) | StartFlags;
    if (m_effect)
        m_effect->Stop();
    if (owner)
        if (qlr::Entity* component = GetComponent()) {
            if (knockedOut)
                owner->RestoreComponent(component);
            BuildVolume(owner);
        }
}

void RepairHitZone::SetEffect(std::unique_ptr<game::DamageParticleAnchor> effect)
{
    m_effect = std::move(effect);
}

void RepairHitZone::UpdateEffect(RepairOwner* owner, bool show)
{
    if (!m_effect)
        return;
    const DamageParticleDefinition& definition = m_effect->GetDefinition();
    const bool fire = show && m_health < definition.fireThreshold;
    const bool smoke = show && m_health < definition.smokeThreshold;
    if ((fire || smoke) && owner)
        owner->ShowDamageEffect(*m_effect, fire, smoke);
    else
        m_effect->Stop();
}

void RepairHitZone::RefreshEffect(RepairOwner* owner, float timeSlice)
{
    if (!m_effect)
        return;
    if (m_effect->WantsRestart())
        UpdateEffect(owner, true);
    else
        m_effect->Update(timeSlice);
}

void RepairHitZone::Show(RepairOwner* owner, bool visible)
{
    qlr::Entity* component = GetComponent();
    if (!owner || !component)
        return;
    owner->SetComponentVisible(component, visible);
    if (!visible)
        DropVolume(owner);
    else if (m_health > 0.0f)
        BuildVolume(owner);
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
    DropVolume(owner);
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
