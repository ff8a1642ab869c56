#include "ZeveDed/Strategy/InteractiveRepairZone.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Strategy/RepairOwner.h"
#include "ZeveDed/Strategy/RepairSystem.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "world/qlr_entity.h"

namespace {

float Clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

bool IsEmptyRow(const CMountPointTemplate* row)
{
    return !row || row->ID < 0;
}

} // namespace

InteractiveRepairZone::InteractiveRepairZone(RepairSystem* system, const CRepairZoneTemplate* row)
    : m_system(system), m_row(row)
{
}

InteractiveRepairZone::~InteractiveRepairZone()
{
    ReleaseHitZones();
}

void InteractiveRepairZone::Delete()
{
    ReleaseHitZones();
    qlr::Instance::Delete();
}

void InteractiveRepairZone::ReleaseHitZones()
{
    RepairOwner* owner = Owner();
    for (const auto& hitZone : m_hitZones)
        hitZone->ReleaseComponent(owner);
    m_hitZones.clear();
}

RepairOwner* InteractiveRepairZone::Owner() const
{
    return m_system ? m_system->GetOwner() : nullptr;
}

void InteractiveRepairZone::MarkChanged()
{
    if (m_system)
        m_system->MarkChanged();
}

int InteractiveRepairZone::GetRowId() const
{
    return m_row ? m_row->ID : -1;
}

const char* InteractiveRepairZone::GetDisplayName() const
{
    return m_row ? m_row->Title.c_str() : "";
}

float InteractiveRepairZone::GetHitPoints() const
{
    if (!m_row)
        return 0.0f;
    return m_system && m_system->IsLocalSide() ? m_row->PHealth : m_row->EHealth;
}

float InteractiveRepairZone::GetPrice() const
{
    if (!m_row)
        return 0.0f;
    return m_system && m_system->IsLocalSide() ? m_row->PRPrice : m_row->ERPrice;
}

float InteractiveRepairZone::GetRepairTime() const
{
    if (!m_row)
        return 0.0f;
    return m_system && m_system->IsLocalSide() ? m_row->PRepairTime : m_row->ERepairTime;
}

float InteractiveRepairZone::GetIdleTime() const
{
    if (!m_row)
        return 0.0f;
    return m_system && m_system->IsLocalSide() ? m_row->PIdleTime : m_row->EIdleTime;
}

float InteractiveRepairZone::GetDestructTime() const
{
    if (!m_row)
        return 0.0f;
    return m_system && m_system->IsLocalSide() ? m_row->PDestructTime : m_row->EDestructTime;
}

// ---- natives

void InteractiveRepairZone::SetHealth(float value, bool announce)
{
    if (std::isnan(value))
        return;
    value = Clamp01(value);
    RepairOwner* owner = Owner();
    for (const auto& hitZone : m_hitZones)
        hitZone->SetHealth(owner, value, announce);
    const float old = m_health;
    m_health = value;
    AfterHealthChange(old, announce);
    if (value > old) {
        ClearDelay();
        Repair(0.0f);
    }
    MarkChanged();
}

void InteractiveRepairZone::EnableRepairs(bool on)
{
    if (on)
        m_flags |= FlagRepairsEnabled;
    else
        m_flags &= ~FlagRepairsEnabled;
}

void InteractiveRepairZone::SetDefaultPriority(int priority)
{
    if (priority < 0 || priority > MaxPriority)
        return;
    m_priority = priority;
    m_defaultPriority = priority;
    MarkChanged();
}

void InteractiveRepairZone::SetPriority(int priority)
{
    if (priority < 0 || priority > MaxPriority)
        return;
    m_priority = priority;
    if (priority != MaxPriority)
        m_defaultPriority = priority;
    MarkChanged();
}

void InteractiveRepairZone::SetPriorityScript(int priority)
{
    if (m_system)
        m_system->SetZonePriority(this, priority);
    else
        SetPriority(priority);
}

RepairHitZone* InteractiveRepairZone::GetHitZone(int index) const
{
    return index >= 0 && index < int(m_hitZones.size()) ? m_hitZones[std::size_t(index)].get() : nullptr;
}

qlr::Entity* InteractiveRepairZone::GetHitZoneComponent(int index) const
{
    const RepairHitZone* hitZone = GetHitZone(index);
    return hitZone ? hitZone->GetComponent() : nullptr;
}

float InteractiveRepairZone::GetHitZoneHealth(int index) const
{
    const RepairHitZone* hitZone = GetHitZone(index);
    return hitZone ? hitZone->GetHealth() : 0.0f;
}

int InteractiveRepairZone::GetNativeHitZone(int index) const
{
    const RepairHitZone* hitZone = GetHitZone(index);
    return hitZone ? hitZone->GetRowId() : -1;
}

qlr::Vector3 InteractiveRepairZone::GetHitZoneOrigin(int index) const
{
    const RepairHitZone* hitZone = GetHitZone(index);
    return hitZone && hitZone->HasVolume() ? hitZone->GetVolumeOrigin() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::Vector3 InteractiveRepairZone::GetCenter() const
{
    qlr::Vector3 sum(0.0f, 0.0f, 0.0f);
    int count = 0;
    for (const auto& hitZone : m_hitZones)
        if (hitZone->HasVolume()) {
            sum = sum + hitZone->GetVolumeOrigin();
            ++count;
        }
    return count ? sum * (1.0f / float(count)) : sum;
}

// ---- hit zones

RepairHitZone* InteractiveRepairZone::FindHitZone(const CHitZoneTemplate* row) const
{
    for (const auto& hitZone : m_hitZones)
        if (hitZone->GetRow() == row)
            return hitZone.get();
    return nullptr;
}

RepairHitZone* InteractiveRepairZone::RegisterHitZone(const CHitZoneTemplate* row, float health,
                                                      std::unique_ptr<game::DamageParticleAnchor> effect)
{
    if (RepairHitZone* found = FindHitZone(row)) {
        found->SetEffect(std::move(effect));
        return found;
    }
    health = std::isfinite(health) ? Clamp01(health) : 1.0f;
    m_hitZones.push_back(std::make_unique<RepairHitZone>(this, row, health));
    RepairHitZone* made = m_hitZones.back().get();
    made->SetEffect(std::move(effect));
    m_flags |= row && !IsEmptyRow(row->MountPointLinkRef) ? FlagMountedHitZones : FlagLooseHitZones;
    RepairOwner* owner = Owner();
    if (row && row->ComponentCreate && owner && !owner->IsLoadingGame())
        if (qlr::Entity* component = owner->CreateComponent(row->Component)) {
            made->SetComponent(owner, component, true);
            owner->SetComponentHealth(component, health);
        }
    return made;
}

RepairHitZone* InteractiveRepairZone::AddRestoredHitZone(const CHitZoneTemplate* row)
{
    m_hitZones.push_back(std::make_unique<RepairHitZone>(this, row, 1.0f));
    return m_hitZones.back().get();
}

RepairHitZone* InteractiveRepairZone::NearestHitZone(const qlr::Vector3& point, bool healthy) const
{
    RepairHitZone* best = nullptr;
    float bestDistance = 0.0f;
    for (const auto& hitZone : m_hitZones) {
        if (!hitZone->HasVolume() || (healthy && hitZone->GetHealth() <= 0.0f))
            continue;
        const float distance = hitZone->DistanceTo(point);
        if (!best || distance < bestDistance) {
            best = hitZone.get();
            bestDistance = distance;
        }
    }
    return best;
}

// ---- health, hits and repairs

void InteractiveRepairZone::AfterHealthChange(float old, bool announce)
{
    RepairOwner* owner = Owner();
    const bool announcing = announce && owner && m_system && m_system->IsRepairEnabled();
    if (!IsActive() && !IsDestroyed() && m_health < 1.0f) {
        m_flags |= FlagActive;
        if (m_system)
            m_system->AddActive(this);
    }
    if (m_health < DamagedHealth && old >= DamagedHealth && announcing)
        owner->Announce(RepairOwner::AnnounceDamaged, *this);
    if (!IsDestroyed() && m_health == 0.0f) {
        m_flags |= FlagDestroyed;
        if (owner)
            owner->OnZoneDestroyed(*this);
        if (m_system)
            m_system->RaiseDestroyed(*this);
        if (announcing)
            owner->Announce(RepairOwner::AnnounceDestroyed, *this);
    }
}

void InteractiveRepairZone::StartDelay()
{
    m_flags |= FlagDelay;
    m_delayTimer = IsDestroyed() ? GetDestructTime() : GetIdleTime();
    m_progress = std::max(GetRepairTime(), 0.0f) * m_health;
}

void InteractiveRepairZone::ClearDelay()
{
    m_flags &= ~FlagDelay;
    m_delayTimer = 0.0f;
}

void InteractiveRepairZone::RunDelay(float d)
{
    m_delayTimer = std::max(m_delayTimer - d, 0.0f);
    if (m_delayTimer == 0.0f)
        m_flags &= ~FlagDelay;
}

void InteractiveRepairZone::TakeZoneHit(float damage)
{
    const float hitPoints = GetHitPoints();
    if (!(hitPoints > 0.0f))
        return;
    const float a = damage / hitPoints;
    if (!(a > 0.0f))
        return;
    const float old = m_health;
    m_health = Clamp01(m_health - a);
    AfterHealthChange(old, true);
    StartDelay();
    MarkChanged();
}

bool InteractiveRepairZone::TakeHitAt(RepairHitZone* hitZone, float damage)
{
    if (!hitZone || hitZone->GetZone() != this || (hitZone->GetHealth() <= 0.0f && m_health <= 0.0f))
        return false;
    const float hitPoints = GetHitPoints();
    if (!(hitPoints > 0.0f))
        return true;
    const float a = damage / hitPoints;
    if (!(a > 0.0f))
        return true;
    hitZone->TakeLoss(Owner(), a / float(m_hitZones.size()));
    // The zone is as whole as its hit zones with a component; a zone none
    // of whose hit zones carries one goes by all of them.
    float sum = 0.0f, all = 0.0f;
    int count = 0;
    for (const auto& each : m_hitZones) {
        all += each->GetHealth();
        if (each->GetComponent()) {
            sum += each->GetHealth();
            ++count;
        }
    }
    const float mean = count ? sum / float(count) : all / float(m_hitZones.size());
    const float old = m_health;
    m_health = Clamp01(mean);
    AfterHealthChange(old, true);
    StartDelay();
    MarkChanged();
    return true;
}

bool InteractiveRepairZone::Repair(float amount)
{
    if (IsDelayed())
        return false;
    const float time = GetRepairTime();
    float progress = 0.0f, next = 0.0f, fraction = 1.0f;
    bool done = true;
    if (time > 0.0f) {
        progress = time * m_health;
        next = std::min(progress + std::max(amount, 0.0f), time);
        fraction = (next - progress) / time;
        done = next >= time;
    }
    const float cost = GetPrice() * (1.0f - m_health) * fraction;
    RepairOwner* owner = Owner();
    if (cost > 0.0f && (!owner || !owner->PayFuel(cost)))
        return false;
    m_progress = time > 0.0f ? next : 0.0f;
    m_health = time > 0.0f ? std::min(next / time, 1.0f) : 1.0f;
    for (const auto& hitZone : m_hitZones)
        hitZone->SetHealth(owner, m_health);
    if (m_system)
        m_system->MarkHealthChanged();
    if (done)
        CompleteRepair();
    else if (IsDestroyed()) {
        m_flags &= ~FlagDestroyed;
        for (const auto& hitZone : m_hitZones)
            hitZone->Rebuild(owner);
    }
    MarkChanged();
    return true;
}

void InteractiveRepairZone::CompleteRepair()
{
    RepairOwner* owner = Owner();
    if (m_system) {
        m_system->RaiseRepaired(*this);
        if (owner && m_system->IsRepairEnabled())
            owner->Announce(RepairOwner::AnnounceRepaired, *this);
        m_system->RemoveActive(this);
    }
    m_priority = m_defaultPriority;
    m_flags &= ~(FlagDestroyed | FlagActive | FlagDelay);
    for (const auto& hitZone : m_hitZones) {
        hitZone->SetHealth(owner, 1.0f);
        hitZone->Rebuild(owner);
    }
    m_progress = 0.0f;
}

// ---- saves

void InteractiveRepairZone::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt32(qlr::uint(GetRowId()));
    out.WriteUInt32(m_flags);
    out.WriteFloat(m_health);
    out.WriteFloat(m_delayTimer);
    out.WriteFloat(m_progress);
    out.WriteUInt8(qlr::uchar(m_priority));
    out.WriteUInt8(qlr::uchar(m_defaultPriority));
    out.WriteUInt32(qlr::uint(m_hitZones.size()));
    for (const auto& hitZone : m_hitZones) {
        out.WriteUInt32(qlr::uint(hitZone->GetRowId()));
        out.WriteUInt32(hitZone->GetFlags());
        out.WriteFloat(hitZone->GetHealth());
        out.WriteVector3(hitZone->GetPosition());
        out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<const qlr::Instance*>(hitZone->GetComponent()));
        const game::DamageParticleAnchor* effect = hitZone->GetEffect();
        out.WriteBool(effect != nullptr);
        if (effect)
            effect->Serialize(out);
    }
}

void InteractiveRepairZone::Restore(std::uint32_t flags, float health, float delayTimer, float progress, int priority,
                                    int defaultPriority)
{
    m_flags = flags;
    m_health = health;
    m_delayTimer = delayTimer;
    m_progress = progress;
    m_priority = std::clamp(priority, 0, MaxPriority);
    m_defaultPriority = std::clamp(defaultPriority, 0, MaxPriority);
}
