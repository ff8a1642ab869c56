#include "ZeveDed/Strategy/RepairSystem.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Strategy/InteractiveRepairZoneClass.h"
#include "ZeveDed/Strategy/RepairHitZone.h"
#include "ZeveDed/Strategy/RepairOwner.h"
#include "ZeveDed/Strategy/RepairSystemClass.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "world/qlr_entity.h"
#include "world/qlr_shapes.h"

namespace {

ScriptEvent& RepairedEvent()
{
    static ScriptEvent event("OnRepairZoneRepair");
    return event;
}

ScriptEvent& DestroyedEvent()
{
    static ScriptEvent event("OnRepairZoneDestroy");
    return event;
}

// A saved fraction: 0 to 1, 0 for what is not a number.
float SavedUnit(float value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

// A saved time: not below 0, 0 for what is not a number.
float SavedTime(float value)
{
    return std::isfinite(value) ? std::max(value, 0.0f) : 0.0f;
}

const CRepairZoneTemplate* RepairZoneRow(int id)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const auto* list = store ? store->GetRepairZoneList() : nullptr;
    return list ? list->Get(id) : nullptr;
}

const CHitZoneTemplate* HitZoneRow(int id)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const auto* list = store ? store->GetHitZoneList() : nullptr;
    return list ? list->Get(id) : nullptr;
}

} // namespace

RepairSystem::RepairSystem(RepairOwner* owner) : m_owner(owner)
{
    // The scripts' object once its class is bound.
    RepairSystemClass::Hand(this);
}

RepairSystem::~RepairSystem()
{
    m_active.clear();
    m_zones.clear();
}

bool RepairSystem::IsLocalSide() const
{
    return m_owner && m_owner->IsLocalSide();
}

InteractiveRepairZone* RepairSystem::GetZone(int index) const
{
    return index >= 0 && index < int(m_zones.size()) ? m_zones[std::size_t(index)].get() : nullptr;
}

InteractiveRepairZone* RepairSystem::GetActive(int index) const
{
    return index >= 0 && index < int(m_active.size()) ? m_active[std::size_t(index)] : nullptr;
}

int RepairSystem::IndexOf(const InteractiveRepairZone* zone) const
{
    for (std::size_t i = 0; i < m_zones.size(); ++i)
        if (m_zones[i].get() == zone)
            return int(i);
    return -1;
}

InteractiveRepairZone* RepairSystem::FindZone(int rowId) const
{
    for (const auto& zone : m_zones)
        if (zone->GetRowId() == rowId)
            return zone.get();
    return nullptr;
}

InteractiveRepairZone* RepairSystem::GetOrCreateZone(const CRepairZoneTemplate* row)
{
    for (const auto& zone : m_zones)
        if (zone->GetRow() == row)
            return zone.get();
    m_zones.push_back(std::make_unique<InteractiveRepairZone>(this, row));
    InteractiveRepairZoneClass::Hand(m_zones.back().get());
    return m_zones.back().get();
}

RepairHitZone* RepairSystem::RegisterHitZone(InteractiveRepairZone* zone, const CHitZoneTemplate* row, float health,
                                             std::unique_ptr<game::DamageParticleAnchor> effect)
{
    return zone && zone->GetSystem() == this ? zone->RegisterHitZone(row, health, std::move(effect)) : nullptr;
}

void RepairSystem::SetZonePriority(InteractiveRepairZone* zone, int priority)
{
    if (!zone || zone->GetSystem() != this || priority < 0 || priority > InteractiveRepairZone::MaxPriority)
        return;
    if (priority == InteractiveRepairZone::MaxPriority)
        for (const auto& other : m_zones)
            if (other.get() != zone && other->GetPriority() == InteractiveRepairZone::MaxPriority)
                other->SetPriority(other->GetDefaultPriority());
    zone->SetPriority(priority);
    m_changed = true;
}

void RepairSystem::AddActive(InteractiveRepairZone* zone)
{
    if (std::find(m_active.begin(), m_active.end(), zone) == m_active.end())
        m_active.push_back(zone);
}

void RepairSystem::RemoveActive(InteractiveRepairZone* zone)
{
    std::erase(m_active, zone);
    zone->Deactivate();
}

void RepairSystem::RaiseRepaired(const InteractiveRepairZone& zone)
{
    if (m_owner)
        RepairedEvent().Raise(m_owner->GetRepairInstance(), IndexOf(&zone));
}

void RepairSystem::RaiseDestroyed(const InteractiveRepairZone& zone)
{
    if (m_owner)
        DestroyedEvent().Raise(m_owner->GetRepairInstance(), IndexOf(&zone));
}

// ---- repairs

void RepairSystem::Update(float step)
{
    if (!m_enabled || m_active.empty() || !m_owner)
        return;
    const int level = std::clamp(m_level, 0, InteractiveRepairZone::MaxPriority);
    if (!(m_owner->GetCarrierHealth() > LevelThreshold[level]))
        return;
    const float d = step / 60.0f;
    float e = 0.0f;
    if (const InteractiveRepairZone* own = m_owner->GetLocalRepairZone(RepairOwner::RepairSystemZoneIndex)) {
        const float ratio = own->GetRow() ? own->GetRow()->RepairResponsibilityRatio : 0.0f;
        if (own->GetHealth() > ratio)
            e = own->GetHealth();
    }
    // A zone that completes its repair leaves the list while it is walked.
    const std::vector<InteractiveRepairZone*> active = m_active;
    int count = 0;
    for (InteractiveRepairZone* zone : active) {
        if (zone->GetPriority() == level && !zone->IsDelayed())
            ++count;
        zone->RunDelay(d);
    }
    float share = count ? e / float(count) : 0.0f;
    if (e <= 0.0f)
        share = 1.0f;
    const float amount = d * share;
    for (InteractiveRepairZone* zone : active) {
        // A zone whose delay ended this step has no share of it yet.
        if (zone->IsDelayed() || !(amount > 0.0f))
            continue;
        const bool due = e > 0.0f ? zone->GetPriority() == level : zone->GetRow() && zone->GetRow()->RepairResponsible;
        if (due && zone->Repair(amount))
            m_changed = true;
    }
}

void RepairSystem::Recompute()
{
    m_changed = false;
    int level = 0;
    for (const InteractiveRepairZone* zone : m_active)
        level = std::max(level, zone->GetPriority());
    m_level = level;
    if (m_owner)
        m_owner->SetCarrierHealth(OverallHealth());
}

float RepairSystem::OverallHealth() const
{
    float sum = 0.0f, ratio = 0.0f, rest = 0.0f;
    for (const auto& zone : m_zones) {
        const CRepairZoneTemplate* row = zone->GetRow();
        if (!row)
            continue;
        if (row->SharingDamage) {
            sum += zone->GetHealth();
            ratio += row->SharingDamageRatio;
        } else {
            rest += row->Influence * zone->GetHealth();
        }
    }
    return std::min(sum * ratio + rest * (1.0f - ratio), 1.0f);
}

// ---- hits

void RepairSystem::HitAt(const qlr::Vector3& position, float damage)
{
    RepairHitZone* best = nullptr;
    float bestDistance = 0.0f;
    auto consider = [&](RepairHitZone* hitZone) {
        if (!hitZone)
            return;
        const float distance = hitZone->DistanceTo(position);
        if (!best || distance < bestDistance) {
            best = hitZone;
            bestDistance = distance;
        }
    };
    for (const auto& zone : m_zones)
        consider(zone->NearestHitZone(position, true));
    if (!best)
        for (const auto& zone : m_zones)
            if (zone->GetHealth() > 0.0f)
                consider(zone->NearestHitZone(position, false));

    if (best && best->GetHealth() > 0.0f) {
        for (const auto& zone : m_zones)
            if (zone->TakeHitAt(best, damage))
                break;
    } else {
        InteractiveRepairZone* target = best ? best->GetZone() : nullptr;
        if (!target || target->GetHealth() <= 0.0f) {
            target = nullptr;
            for (const auto& zone : m_zones)
                if (zone->GetHealth() > 0.0f) {
                    target = zone.get();
                    break;
                }
        }
        if (target)
            target->TakeZoneHit(damage);
    }
    m_changed = true;
}

void RepairSystem::HitZoneNear(InteractiveRepairZone* zone, const qlr::Vector3& position, float damage)
{
    if (!zone || zone->GetSystem() != this || zone->GetHealth() <= 0.0f)
        return;
    if (RepairHitZone* nearest = zone->NearestHitZone(position, false))
        zone->TakeHitAt(nearest, damage);
    else
        zone->TakeZoneHit(damage);
    m_changed = true;
}

void RepairSystem::TakePartDamage(game::InteractiveEntity* entity, float amount, const game::HitRecord& hit, int)
{
    HitAt(entity ? entity->CoordToLocal(hit.point) : hit.point, amount);
    // The carrier's health follows the zones at once, so the damage path
    // sees the hit's effect.
    Recompute();
}

float RepairSystem::GetIntegrity() const
{
    // A carrier whose template has no zones keeps its whole integrity:
    // its hits are not the zones' to take.
    if (m_zones.empty())
        return 1.0f;
    float sum = 0.0f;
    for (const auto& zone : m_zones)
        sum += zone->GetHealth();
    return sum;
}

void RepairSystem::AttachComponentByRow(int hitZoneRowId, qlr::Entity* component)
{
    if (!component)
        return;
    for (const auto& zone : m_zones) {
        if (!(zone->GetFlags() & InteractiveRepairZone::FlagLooseHitZones))
            continue;
        for (int i = 0; i < zone->GetHitZoneCount(); ++i) {
            RepairHitZone* hitZone = zone->GetHitZone(i);
            if (hitZone->GetRowId() == hitZoneRowId)
                hitZone->SetComponent(m_owner, component, false);
        }
    }
}

void RepairSystem::AttachComponentAtMount(int mountPointId, qlr::Entity* component)
{
    if (!component)
        return;
    for (const auto& zone : m_zones) {
        if (!(zone->GetFlags() & InteractiveRepairZone::FlagMountedHitZones))
            continue;
        for (int i = 0; i < zone->GetHitZoneCount(); ++i) {
            RepairHitZone* hitZone = zone->GetHitZone(i);
            const CHitZoneTemplate* row = hitZone->GetRow();
            if (!row || !row->MountPointLinkRef || row->MountPointLinkRef->ID < 0 ||
                row->MountPointLinkRef->ID != mountPointId)
                continue;
            hitZone->SetComponent(m_owner, component, false);
            if (m_owner)
                hitZone->BuildVolume(m_owner);
            return;
        }
    }
}

void RepairSystem::DetachComponent(qlr::Entity* component)
{
    if (!component)
        return;
    for (const auto& zone : m_zones) {
        if (!(zone->GetFlags() & InteractiveRepairZone::FlagMountedHitZones))
            continue;
        for (int i = 0; i < zone->GetHitZoneCount(); ++i)
            if (zone->GetHitZone(i)->GetComponent() == component) {
                zone->GetHitZone(i)->ReleaseComponent(m_owner);
                return;
            }
    }
}

void RepairSystem::RebuildHitVolumes()
{
    for (const auto& zone : m_zones)
        for (int i = 0; i < zone->GetHitZoneCount(); ++i) {
            RepairHitZone* hitZone = zone->GetHitZone(i);
            hitZone->ForgetAIVolume();
            hitZone->BuildVolume(m_owner);
        }
}

void RepairSystem::ShowComponents(bool visible)
{
    for (const auto& zone : m_zones)
        for (int i = 0; i < zone->GetHitZoneCount(); ++i)
            zone->GetHitZone(i)->Show(m_owner, visible);
}

void RepairSystem::RefreshEffects(float timeSlice)
{
    for (const auto& zone : m_zones)
        for (int i = 0; i < zone->GetHitZoneCount(); ++i)
            zone->GetHitZone(i)->RefreshEffect(m_owner, timeSlice);
}

void RepairSystem::ReleaseParts()
{
    for (const auto& zone : m_zones)
        for (int i = 0; i < zone->GetHitZoneCount(); ++i) {
            RepairHitZone* hitZone = zone->GetHitZone(i);
            if (game::DamageParticleAnchor* effect = hitZone->GetEffect())
                effect->Stop();
            hitZone->ReleaseComponent(m_owner);
        }
}

void RepairSystem::DrawHitZones(qlr::ShapeCollection* collection) const
{
    if (!m_owner)
        return;
    constexpr qlr::uint flags = qlr::SS_ONCE | qlr::SS_TRANSP;
    for (const auto& zone : m_zones) {
        const CRepairZoneTemplate* row = zone->GetRow();
        const qlr::uint rgb =
            row ? (qlr::uint(row->R & 0xFF) << 16) | (qlr::uint(row->G & 0xFF) << 8) | qlr::uint(row->B & 0xFF)
                : 0xFFFFFFu;
        for (int i = 0; i < zone->GetHitZoneCount(); ++i) {
            const RepairHitZone* hitZone = zone->GetHitZone(i);
            if (hitZone->HasVolume()) {
                qlr::Shape::CreateSphere(m_owner->ToWorld(hitZone->GetVolumeOrigin()), hitZone->GetVolumeRadius(),
                                         0xAF000000u | rgb, flags, collection);
                continue;
            }
            const CHitZoneTemplate* hitRow = hitZone->GetRow();
            qlr::Vector3 bone(0.0f, 0.0f, 0.0f);
            if (!hitRow || !m_owner->FindBone(hitRow->BoneName.c_str(), bone)) {
                qlr::LogSeamF(3, "!!! Bone \"%s\" for HitZone no defined well, bad name?",
                              hitRow ? hitRow->Name.c_str() : "");
                continue;
            }
            const qlr::Vector3 centre = bone + m_owner->TurnToCarrier(qlr::Vector3(hitRow->OX, hitRow->OY, hitRow->OZ));
            const float half = hitRow->Radius > 0.0f ? hitRow->Radius : 1.0f;
            const qlr::Vector3 extent(half, half, half);
            qlr::Shape::CreateDiamond(centre - extent, centre + extent, 0x3F000000u | rgb, flags, collection);
        }
    }
}

void RepairSystem::ReleaseAll()
{
    for (const auto& zone : m_zones)
        zone->ReleaseHitZones();
}

// ---- the carrier record's and entity's side

bool RepairSystem::TakeChange(int which)
{
    bool& flag = (which & 1) ? m_healthChanged : m_changed;
    const bool was = flag;
    flag = false;
    return was;
}

void RepairSystem::StepFrame(float step)
{
    if (std::isfinite(step) && step > 0.0f)
        Update(step);
    Recompute();
}

bool RepairSystem::GetZoneHealth(int kind, float& health) const
{
    const InteractiveRepairZone* zone = FindZone(kind);
    if (!zone)
        return false;
    health = zone->GetHealth();
    return true;
}

void RepairSystem::HitZone(int kind, const qlr::Vector3& localPoint, float damage)
{
    HitZoneNear(FindZone(kind), localPoint, damage);
}

bool RepairSystem::GetZoneSlowDown(int kind, float& slowDown) const
{
    const InteractiveRepairZone* zone = FindZone(kind);
    if (!zone)
        return false;
    slowDown = zone->GetRow() ? zone->GetRow()->Multiplier : 0.0f;
    return true;
}

std::vector<qlr::Entity*> RepairSystem::GetZoneParts(int kind) const
{
    std::vector<qlr::Entity*> parts;
    if (const InteractiveRepairZone* zone = FindZone(kind))
        for (int i = 0; i < zone->GetHitZoneCount(); ++i)
            if (qlr::Entity* part = zone->GetHitZone(i)->GetComponent())
                parts.push_back(part);
    return parts;
}

void RepairSystem::LearnPart(qlr::Entity* part, int hitZoneRowId, int mountPointId)
{
    if (hitZoneRowId >= 0)
        AttachComponentByRow(hitZoneRowId, part);
    else if (mountPointId >= 0)
        AttachComponentAtMount(mountPointId, part);
}

void RepairSystem::DestroyZones()
{
    m_enabled = false;
    for (const auto& zone : m_zones)
        if (zone->GetHealth() > 0.0f)
            zone->SetHealth(0.0f, false);
}

// ---- saves

void RepairSystem::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteReference(qlr::Entity::INSTANCE_TAG, m_owner ? m_owner->GetRepairInstance() : nullptr);
    out.WriteBool(m_enabled);
    out.WriteBool(m_changed);
    out.WriteBool(m_healthChanged);
    out.WriteUInt32(qlr::uint(m_level));
    out.WriteUInt32(qlr::uint(m_zones.size()));
    for (const auto& zone : m_zones)
        zone->Write(out);
    out.WriteUInt32(qlr::uint(m_active.size()));
    for (const InteractiveRepairZone* zone : m_active) {
        const int index = IndexOf(zone);
        out.WriteUInt8(qlr::uchar(index >= 0 && index < int(NoZoneIndex) ? index : int(NoZoneIndex)));
    }
}

namespace {

struct SavedHitZone {
    int row;
    std::uint32_t flags;
    float health;
    qlr::Vector3 position;
    qlr::Entity* component;
    std::unique_ptr<game::DamageParticleAnchor> effect;
};

struct SavedZone {
    int row;
    std::uint32_t flags;
    float health, delay, progress;
    int priority, defaultPriority;
    std::vector<SavedHitZone> hitZones;
};

} // namespace

bool RepairSystem::Read(qlr::SerializeInputAdapter& in)
{
    // The owner is the carrier that made this system; the saved reference
    // only names it again.
    in.ReadReference(qlr::Entity::INSTANCE_TAG);
    const bool enabled = in.ReadBool();
    const bool changed = in.ReadBool();
    const bool healthChanged = in.ReadBool();
    const qlr::uint level = in.ReadUInt32();
    const qlr::uint zoneCount = in.ReadUInt32();
    std::vector<SavedZone> zones;
    for (qlr::uint i = 0; i < zoneCount && !in.HasReadError(); ++i) {
        SavedZone zone;
        zone.row = int(in.ReadUInt32());
        zone.flags = in.ReadUInt32();
        zone.health = SavedUnit(in.ReadFloat());
        zone.delay = SavedTime(in.ReadFloat());
        zone.progress = SavedTime(in.ReadFloat());
        zone.priority = in.ReadUInt8();
        zone.defaultPriority = in.ReadUInt8();
        const qlr::uint hitZoneCount = in.ReadUInt32();
        for (qlr::uint h = 0; h < hitZoneCount && !in.HasReadError(); ++h) {
            SavedHitZone hitZone;
            hitZone.row = int(in.ReadUInt32());
            hitZone.flags = in.ReadUInt32();
            hitZone.health = SavedUnit(in.ReadFloat());
            in.ReadVector3(hitZone.position);
            if (!std::isfinite(hitZone.position.x) || !std::isfinite(hitZone.position.y) ||
                !std::isfinite(hitZone.position.z))
                hitZone.position = qlr::Vector3(0.0f, 0.0f, 0.0f);
            auto* instance = static_cast<qlr::Instance*>(in.ReadReference(qlr::Entity::INSTANCE_TAG));
            hitZone.component = dynamic_cast<qlr::Entity*>(instance);
            // The effect's record finds its definition again; one that
            // names none refuses the record.
            if (in.ReadBool()) {
                hitZone.effect = std::make_unique<game::DamageParticleAnchor>();
                hitZone.effect->Serialize(in);
            }
            zone.hitZones.push_back(std::move(hitZone));
        }
        zones.push_back(std::move(zone));
    }
    const qlr::uint activeCount = in.ReadUInt32();
    std::vector<unsigned> activeIndices;
    for (qlr::uint i = 0; i < activeCount && !in.HasReadError(); ++i)
        activeIndices.push_back(in.ReadUInt8());
    if (in.HasReadError())
        return false;

    ReleaseAll();
    m_active.clear();
    m_zones.clear();
    m_enabled = enabled;
    m_changed = changed;
    m_healthChanged = healthChanged;
    m_level = int(std::min<qlr::uint>(level, InteractiveRepairZone::MaxPriority));
    for (SavedZone& saved : zones) {
        m_zones.push_back(std::make_unique<InteractiveRepairZone>(this, RepairZoneRow(saved.row)));
        InteractiveRepairZone* zone = m_zones.back().get();
        InteractiveRepairZoneClass::Hand(zone);
        zone->Restore(saved.flags & ~InteractiveRepairZone::FlagActive, saved.health, saved.delay, saved.progress,
                      saved.priority, saved.defaultPriority);
        for (SavedHitZone& hit : saved.hitZones) {
            RepairHitZone* hitZone = zone->AddRestoredHitZone(HitZoneRow(hit.row));
            hitZone->Restore(hit.flags, hit.health, hit.position, hit.component);
            hitZone->SetEffect(std::move(hit.effect));
        }
    }
    for (unsigned index : activeIndices) {
        InteractiveRepairZone* zone = GetZone(int(index));
        if (!zone || zone->IsActive())
            continue;
        zone->Restore(zone->GetFlags() | InteractiveRepairZone::FlagActive, zone->GetHealth(), zone->GetDelayTimer(),
                      zone->GetProgress(), zone->GetPriority(), zone->GetDefaultPriority());
        m_active.push_back(zone);
    }
    return true;
}
