// The unit's data and lifecycle: construction, control changes, the AI and
// plan switches, the boost, damage over time, the armour, the orders, the
// save record and the network update. A unit is driven in turn by a player,
// by its AI object and by the plans the strategic game hands it, so much of
// this file is about switching between those cleanly; its damage, the paths
// of its plans, its services and the views others take of it are in the
// other Unit*.cpp files beside it.
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "AILib/AIManager.h"
#include "AILib/IRouteFollowAction.h"
#include "AILib/RouteFollowAction.h"
#include "AILib/WPMoveAction.h"
#include "AILib/WaitAction.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Entities/Parts/ActivatorPart.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/Interactive/Units/UnitCall.h"
#include "ZeveDed/Entities/Interactive/Units/UnitServices.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_callqueue.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "physicsapi/qlr_physics.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_worldvisual.h"

namespace game {

namespace {

// The order type of a return to the carrier.
constexpr int DockOrder = 4;

bool LocalRecord(const EntityBasic* record)
{
    return record && record->GetPlayer() && record->GetPlayer()->IsLocalOwner();
}

float WrapDegrees(float degrees)
{
    if (!std::isfinite(degrees))
        return 0.0f;
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

bool UsableRow(const void* row, int id)
{
    return row && id != -1;
}

} // namespace

Unit::Unit(const qlr::Class* cls, const qlr::EntitySource* source) : InteractiveEntity(cls, source) {}

Unit::~Unit()
{
    // The spark is a child entity: it goes with the unit.
    ClearShakes();
    m_crashSpark = nullptr;
    DetachBoneEffect();
}

float Unit::TimeSlice() const
{
    const qlr::BaseWorld* world = GetWorld() ? GetWorld() : qlr::BaseWorld::Current();
    const float slice = world ? float(world->GetTimeSlice()) : 0.0f;
    return std::isfinite(slice) && slice > 0.0f ? std::min(slice, 0.1f) : 0.0f;
}

EntityAI* Unit::HandlerOf() const
{
    return GetAI();
}

bool Unit::PostUnitCall(UnitCall* call)
{
    GameSession* game = GetGame();
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (!queue) {
        qlr::LogSeamF(3, "!!! %s of %s: no game runs deferred calls", call->What(), GetSourceName().cstr());
        delete call;
        return false;
    }
    // Keyed by the unit: its deletion withdraws the call.
    queue->AddCall(call, this, false);
    return true;
}

// ---------------------------------------------------------------------------
// The interactive entity's operations

void Unit::OnDelete()
{
    if (m_activator)
        ClearActivator();
    InteractiveEntity::OnDelete();
    ClearShakes();
    if (m_crashSpark) {
        ReleaseSparkEntity(m_crashSpark);
        m_crashSpark = nullptr;
    }
    StopBoneEffect(true);
}

// ---------------------------------------------------------------------------
// The bone effect

void Unit::SetBoneEffect(std::unique_ptr<BoneEffect> effect)
{
    DetachBoneEffect();
    m_boneEffect = std::move(effect);
}

void Unit::DetachBoneEffect()
{
    StopBoneEffect(true);
    m_boneEffect.reset();
}

void Unit::SetVisualObject(qlr::VObject* object)
{
    BoneEffectSetting setting;
    if (m_boneEffect || !object || !UnitServices::Get().GetFirstEffectSetting(object, setting))
        return;
    const auto* mesh = dynamic_cast<const qlr::MeshObject*>(object);
    const std::string& boneName = setting.particle.bone;
    if (!mesh)
        return;
    // Without a matching node there is no bone effect.
    const qlr::Skeleton& skeleton = mesh->GetSkeleton();
    std::uint32_t node = DamageParticleAnchor::NoIndex;
    std::uint32_t bone = DamageParticleAnchor::NoIndex;
    if (FindSkeletonNode(skeleton, skeleton.GetNumNodes(), boneName, node, bone))
        m_boneEffect = std::make_unique<BoneEffect>(setting, bone, node);
}

void Unit::StopBoneEffect(bool force)
{
    if (!IsBoneEffectPlaying())
        return;
    DamageParticleServices* services = GetDamageParticleServices();
    if (force || !services || services->HasFinished(m_boneEffect->anchor.GetParticle()))
        m_boneEffect->anchor.Stop();
}

void Unit::RestartBoneEffect()
{
    DamageParticleServices* services = GetDamageParticleServices();
    if (IsBoneEffectPlaying() && services)
        services->Restart(m_boneEffect->anchor.GetParticle());
}

void Unit::UpdateBoneEffect()
{
    DamageParticleServices* services = GetDamageParticleServices();
    if (IsBoneEffectPlaying() && services)
        services->Advance(m_boneEffect->anchor.GetParticle(), TimeSlice());
}

void Unit::SetLights(bool on)
{
    if (m_traits & Wreck)
        on = false;
    if (IsDummyUnit() && on)
        return;
    InteractiveEntity::SetLights(on);
}

void Unit::SetPlayer(qlr::Instance* player)
{
    InteractiveEntity::SetPlayer(player);
    if (EntityBasic* record = GetOwner())
        record->m_pathHighlighted = IsPlayerControlled();
}

void Unit::OnComplexEnabled()
{
    InteractiveEntity::OnComplexEnabled();
    SetFlags(qlr::TFL_SOLID | qlr::TFL_ACTIVE);
}

void Unit::OnComplexDisabled(bool keepActive)
{
    InteractiveEntity::OnComplexDisabled(keepActive);
    ClearFlags(keepActive ? qlr::uint(qlr::TFL_SOLID) : qlr::uint(qlr::TFL_SOLID | qlr::TFL_ACTIVE));
}

void Unit::ApplyModel(const CComponentTemplate* model, std::uint32_t flags)
{
    InteractiveEntity::ApplyModel(model, flags);
    InitEntityBasic();
    GameSession* game = GetGame();
    if (IsFunctional() && !(game && game->IsLoadingGame()))
        GetOwner()->SetEntityFlag(EntityBasic::EntityPhysics, true);
}

float Unit::GetInstanceAlpha()
{
    const float lost = 1.0f - GetHealth();
    if (lost >= 0.75f)
        return 64.0f / 255.0f;
    if (lost >= 0.5f)
        return 128.0f / 255.0f;
    if (lost >= 0.25f)
        return 192.0f / 255.0f;
    return 1.0f;
}

bool Unit::IsAIDriven() const
{
    return GetAI() && GetAI()->IsEnabled();
}

bool Unit::IsPlayerControlled()
{
    InteractiveSession* session = InteractiveSession::Get();
    return session && session->GetLocalCurrentUnit() == this;
}

void Unit::EnterControl()
{
    Forsage(false);
    m_target.Reset();
}

void Unit::LeaveControl()
{
    UnitServices::Get().ShowHUDMessage(-1);
    Forsage(false);
}

void Unit::OnControlTaken()
{
    if (EntityBasic* record = GetOwner())
        record->m_pathHighlighted = true;
    if (!IsDummyUnit())
        UnitServices::Get().SetHUDUnit(this);
    if (m_shakes.empty())
        UnitServices::Get().ResetShakeState();
}

void Unit::OnControlReleased()
{
    if (EntityBasic* record = GetOwner())
        record->m_pathHighlighted = false;
    UnitServices::Get().SetHUDUnit(nullptr);
    GameSession* game = GetGame();
    if ((m_traits & Wreck) && m_wreckTime > 0.0f && !(game && game->IsLoadingGame()))
        m_wreckTime = std::min(0.5f, m_wreckTime);
}

void Unit::OnAutoPilotChanged(bool)
{
    FocusOn(false);
    RefreshHUDItem();
}

void Unit::RefreshHUDItem()
{
    // The heads-up display shows the current weapon's Weapon row.
    Item* item = GetCurrentItem();
    const CItemTemplate* row = item && item->IsWeapon() ? item->GetItemTemplate() : nullptr;
    UnitServices::Get().ShowHUDItem(row && row->WeaponRef ? row->WeaponRef->ID : -1);
}

float Unit::GetArmourHealth() const
{
    const CEquipmentTemplate* equipment = m_armour ? m_armour->EquipmentRef : nullptr;
    return equipment && UsableRow(equipment, equipment->ID) ? equipment->Health : 0.0f;
}

void Unit::SetTarget(GameEntity* entity)
{
    m_target.Set(dynamic_cast<InteractiveEntity*>(entity));
}

bool Unit::IsInTelemetryRange(const qlr::Vector3& point)
{
    EntityBasic* record = GetOwner();
    if (!record || !record->m_inTelemetry)
        return true;
    UnitOwner* owner = record->GetPlayer();
    const float range = owner ? owner->GetCarrierTelemetryRange() * 100.0f : 0.0f;
    return range > DistanceToOwnerCarrier(point);
}

bool Unit::IsNearCarrier()
{
    EntityBasic* record = GetOwner();
    UnitOwner* owner = record ? record->GetPlayer() : nullptr;
    qlr::Entity* carrier = owner ? owner->GetCarrierEntity() : nullptr;
    if (!carrier)
        return true;
    const qlr::Vector3 d = carrier->GetOrigin() - GetOrigin();
    return qlr::Vector3::Dot(d, d) < 64000.0f * 64000.0f;
}

bool Unit::IsAIEnabled() const
{
    return GetOwner() && (GetOwner()->m_entityFlags & EntityBasic::EntityAIEnabled);
}

bool Unit::IsAIEnabledOrFree() const
{
    return !GetOwner() || (GetOwner()->m_entityFlags & EntityBasic::EntityAIEnabled);
}

bool Unit::IsDummyUnit() const
{
    return GetOwner() && GetOwner()->IsDummy();
}

bool Unit::IsStored() const
{
    return GetOwner() && !GetOwner()->IsActive() && !GetOwner()->IsDestroyed();
}

bool Unit::IsDeployed() const
{
    return !IsCarrierUnit() || GetOwner()->IsFullyDeployed();
}

std::unique_ptr<BaySet> Unit::NewBaySet(bool isCarrier)
{
    return std::make_unique<HangarBays>(isCarrier, this);
}

void Unit::SetViewHeading(float degrees)
{
    m_viewHeading = WrapDegrees(degrees);
}

void Unit::SetViewPitch(float degrees)
{
    m_viewPitch = WrapDegrees(degrees);
}

void Unit::ResetMotionTracking()
{
    m_speedKmh = 0.0f;
    m_lastPosition = GetOrigin();
}

void Unit::ResetFallTracking()
{
    m_fallStartHeight = NotFalling;
    m_lastFallCheckHeight = GetOrigin().z;
    ResetMotionTracking();
}

void Unit::EndAnimatedMotion()
{
    m_inAnimatedMotion = false;
    ResetFallTracking();
}

void Unit::EnableAI()
{
    if (EntityBasic* record = GetOwner())
        record->SetEntityFlag(EntityBasic::EntityAIEnabled, true);
    if (EntityAI* ai = GetAI())
        ai->Enable(true);
}

void Unit::DisableAI()
{
    if (EntityBasic* record = GetOwner())
        record->SetEntityFlag(EntityBasic::EntityAIEnabled, false);
    if (EntityAI* ai = GetAI())
        ai->Enable(false);
}

void Unit::PlanSuspend()
{
    if (EntityAI* ai = HandlerOf(); ai && !IsDummyUnit())
        ai->m_planSuspended = true;
}

void Unit::PlanEnable()
{
    if (EntityAI* ai = HandlerOf(); ai && !IsDummyUnit())
        ai->m_planSuspended = false;
}

void Unit::PlanClear()
{
    if (EntityAI* ai = HandlerOf())
        ai->ClearAllActions();
}

bool Unit::HasPlan()
{
    return HandlerOf() && HandlerOf()->HasActions();
}

bool Unit::IsPlanSuspended()
{
    return HasPlan() && (HandlerOf()->m_planSuspended || !IsAIDriven());
}

void Unit::ProcessDock()
{
    if (EntityBasic* record = GetOwner(); record && record->GetPlayer())
        record->GetPlayer()->RequestDock(this);
}

bool Unit::ReturnToDock(GameEntity* target, bool queue)
{
    if (!IsAIDriven())
        EnableAI();
    IssueCommand(DockOrder, target, queue, !queue, qlr::Vector3(0.0f, 0.0f, 0.0f), 0.0f, 0);
    return true;
}

void Unit::ProcessUndock()
{
    if (EntityBasic* record = GetOwner(); record && record->GetPlayer())
        record->GetPlayer()->RequestUndock(this, record->GetSlot());
}

bool Unit::IsDocked()
{
    return GetOwner() && GetOwner()->IsDummy() && !(GetOwner()->GetFlags() & RecordDocked);
}

bool Unit::IsDocking()
{
    if (GetOwner() && (GetOwner()->GetFlags() & RecordDocking))
        return true;
    const EntityAI* ai = HandlerOf();
    const UnitAction* front = ai ? ai->GetFrontAction() : nullptr;
    return front && front->GetKind() == UnitAction::KIND_CARRIER_LAND;
}

void Unit::AutoPilot(bool on)
{
    if (on) {
        if (!IsAIDriven())
            EnableAI();
        if (EntityAI* ai = GetAI())
            ++ai->m_pathDrops;
    } else {
        ForceStopFire();
        if (EntityAI* ai = GetAI()) {
            DisableAI();
            ai->StopCurrentAction();
        }
    }
    if (IsPlayerControlled())
        OnAutoPilotChanged(false);
}

void Unit::SetAIBlockFlag(bool on)
{
    if (EntityAI* ai = GetAI())
        ai->m_blocked = on;
}

float Unit::GetExposure()
{
    if (m_currentBay)
        return m_currentBay->GetExposure();
    return IsDummyUnit() ? 0.0f : 1.0f;
}

// ---------------------------------------------------------------------------
// Service activators

void Unit::SetActivator(GameEntity* part)
{
    if (m_activator)
        qlr::LogSeamF(0, "Duplicate Activator at %s", GetSourceName().cstr());
    ActivatorPart* face = ActivatorPart::Of(part);
    GameEntity* owner = face ? face->GetActivatorOwner() : nullptr;
    GameEntity* bound = owner ? owner : part;
    // Held by the anchor every activator part and interactive entity
    // carries; an entity without one could not be let go when it is deleted.
    auto* anchor = dynamic_cast<ReferenceAnchor*>(bound);
    if (bound && !anchor)
        qlr::LogSeamF(3, "!!! %s: the activator cannot be held", GetSourceName().cstr());
    m_activator.Set(anchor);
    if (ActivatorPart* activator = anchor ? ActivatorPart::Of(bound->GetActivator()) : nullptr)
        activator->SetUser(this);
}

void Unit::ClearActivator()
{
    InteractiveSession* session = InteractiveSession::Get();
    const bool tearingDown = session && session->IsWorldTearingDown();
    GameEntity* bound = GetActivatorEntity();
    if (ActivatorPart* activator = bound && !tearingDown ? ActivatorPart::Of(bound->GetActivator()) : nullptr)
        activator->SetUser(nullptr);
    m_activator.Reset();
}

GameEntity* Unit::GetActivatorEntity() const
{
    return dynamic_cast<GameEntity*>(m_activator.Get());
}

void Unit::ActivatorLink::OnAnchorReset(ReferenceAnchor* anchor)
{
    // The bound entity is going (and is still there): an activator of its
    // own that serves the unit is let go, as ClearActivator does. While its
    // own destructors run it is no entity any more and has nothing to free.
    InteractiveSession* session = InteractiveSession::Get();
    if (session && session->IsWorldTearingDown())
        return;
    auto* bound = dynamic_cast<GameEntity*>(anchor);
    ActivatorPart* activator = bound ? ActivatorPart::Of(bound->GetActivator()) : nullptr;
    if (activator && activator->GetUser() == m_unit)
        activator->SetUser(nullptr);
}

float Unit::GetServiceLevel(GameEntity* activator)
{
    ActivatorPart* face = ActivatorPart::Of(activator);
    const std::uint32_t flags = face ? face->GetServiceFlags() : 0u;
    if (flags & ActivatorPart::Heals)
        return GetHealth();
    if (flags & ActivatorPart::Refuels)
        return GetFuel();
    if (flags & ActivatorPart::Rearms) {
        const EquipmentRack* rack = GetRack();
        return !rack || rack->IsReady() ? 1.0f : 0.99f;
    }
    return 1.0f;
}

bool Unit::ApplyService(float level)
{
    GameEntity* bound = GetActivatorEntity();
    ActivatorPart* activator = bound ? ActivatorPart::Of(bound->GetActivator()) : nullptr;
    if (!activator)
        return true;
    const std::uint32_t flags = activator->GetServiceFlags();
    bool result = true;
    if (flags & ActivatorPart::Heals)
        SetHealth(level);
    if (flags & ActivatorPart::Refuels)
        SetFuel(level);
    if (flags & ActivatorPart::Rearms) {
        EquipmentRack* rack = GetRack();
        result = !rack || rack->ResetReady();
    }
    return result;
}

// ---------------------------------------------------------------------------
// Armour

void Unit::SetArmourRow(const CItemTemplate* row)
{
    if (!row || row->ID == -1) {
        m_armour = nullptr;
        m_armourVariant = 0;
        return;
    }
    const int sort = row->SortRef ? row->SortRef->ID : row->Sort;
    const int variant = sort == ArmourSortA ? 1 : (sort == ArmourSortB ? 2 : 0);
    if (m_armour && variant == m_armourVariant)
        return;
    const bool sameVariant = variant == m_armourVariant;
    const CEquipmentTemplate* equipment = row->EquipmentRef;
    if (equipment && equipment->EntityStyleRef)
        SetEntityStyle(equipment->EntityStyleRef->ID);
    if (!(sameVariant && GetInstance()) && equipment && equipment->ModelRef && equipment->ModelRef->ID != -1) {
        // A stored unit of the placeholder trait (no building) shows the
        // model's placeholder object.
        const bool placeholder = IsCarrierUnit() && (m_traits & PlaceholderModel) && !IsBuilding();
        ShowPreloadedModel(equipment->ModelRef, placeholder);
    }
    m_armour = row;
    m_armourVariant = variant;
    if (!(sameVariant && GetStyleSoundSet()))
        ReloadStyleSoundSet();
    ReportArmourChange();
}

void Unit::ReportArmourChange()
{
    const qlr::BaseWorld* world = GetWorld();
    GameSession* game = GetGame();
    InteractiveSession* session = InteractiveSession::Get();
    if ((world && world->IsEditMode()) || (game && game->IsLoadingGame()) ||
        (IsCarrierUnit() && (m_traits & PlaceholderModel)))
        return;
    // A unit of the enemy-owned trait reports for the game's controlled side.
    UnitOwner* side = nullptr;
    if (m_traits & EnemyOwned)
        side = session ? session->GetControlledOwner() : nullptr;
    else if (EntityBasic* record = GetOwner())
        side = record->GetPlayer();
    UnitServices::Get().ReportArmourChange(this, side);
}

void Unit::SetArmour(int templateId)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CItemTemplateList* items = store ? store->GetItemList() : nullptr;
    SetArmourRow(items && templateId >= 0 ? items->GetById(templateId) : nullptr);
}

int Unit::GetArmour()
{
    return m_armour ? m_armour->ID : 0;
}

// ---------------------------------------------------------------------------
// Motion, boost, damage over time

void Unit::UpdateMotion(bool count)
{
    const qlr::BaseWorld* world = GetWorld() ? GetWorld() : qlr::BaseWorld::Current();
    const float now = world ? float(world->GetTime()) : 0.0f;
    if (m_lastMotionTime != 0.0f) {
        if (m_lastPosition == qlr::Vector3(0.0f, 0.0f, 0.0f))
            m_lastPosition = GetOrigin();
        const float d = (GetOrigin() - m_lastPosition).Length();
        EntityBasic* record = GetOwner();
        if (count && record && d > 0.0f && (record->m_countsDistance || IsSelected()) && LocalRecord(record))
            record->m_travelled += d;
        m_speedKmh = GetSpeed();
        m_lastPosition = GetOrigin();
    }
    m_lastMotionTime = now;
}

void Unit::Forsage(bool request)
{
    const EntityStyleInfo* style = GetStyleInfo();
    if (!style)
        return;
    const float dt = TimeSlice();
    m_forsageTime = std::max(m_forsageTime - dt, 0.0f);
    if (m_forsageTime == 0.0f)
        m_forsageCooldown = std::max(m_forsageCooldown - dt, 0.0f);
    const CAfterBurnerTemplate* row = style->afterBurner;
    if (request && m_forsageCooldown == 0.0f && row && CanForsage()) {
        m_forsageTime = std::isfinite(row->Depletion) ? std::max(row->Depletion, 0.0f) : 0.0f;
        m_forsageCooldown = std::isfinite(row->Charge) ? std::max(row->Charge, 0.0f) : 0.0f;
    }
}

float Unit::LimitBySpeedCurve(float a, float v, float vmax, float k)
{
    if (!(vmax > 0.0f) || !std::isfinite(vmax) || !std::isfinite(v) || !std::isfinite(k))
        return 0.0f;
    const float share = std::clamp(std::max(vmax - std::fabs(v), 0.0f) / vmax, 0.0f, 1.0f);
    const float limited = a * (1.0f - std::pow(1.0f - share, k));
    return std::isfinite(limited) ? limited : 0.0f;
}

float Unit::GetForsageGauge()
{
    const EntityStyleInfo* style = GetStyleInfo();
    const CAfterBurnerTemplate* row = style ? style->afterBurner : nullptr;
    if (!row || !CanForsage())
        return 0.0f;
    if (m_forsageTime > 0.0f)
        return row->Depletion > 0.0f ? m_forsageTime / row->Depletion : 0.0f;
    if (row->Charge > 0.0f)
        return 1.0f - m_forsageCooldown / row->Charge;
    return 0.0f;
}

namespace {

void TakeDamageRecord(Unit& unit, float amount)
{
    HitRecord hit;
    hit.damage = amount;
    hit.point = unit.GetOrigin();
    unit.TakeHit(hit, 1.0f);
}

} // namespace

bool Unit::GetBurnEffect(float& interval, float& damage)
{
    const CEffectTemplate* effect = GetBurnEffectRow();
    if (!effect)
        return false;
    interval = effect->Interval;
    damage = effect->Damage;
    return true;
}

void Unit::UpdateBurnDamage(bool reset)
{
    const float dt = TimeSlice();
    if (reset)
        m_burnDamageTimer = 0.0f;
    float interval = 0.0f, damage = 0.0f;
    if (IsBurning() && GetBurnEffect(interval, damage)) {
        m_burnDamageTimer += dt;
        if (interval > 0.0f && m_burnDamageTimer >= interval) {
            m_burnDamageTimer -= interval;
            TakeDamageRecord(*this, damage);
        }
    } else {
        m_burnDamageTimer = std::max(m_burnDamageTimer - dt, 0.0f);
    }
}

void Unit::UpdateClimateDamage(bool reset)
{
    const float dt = TimeSlice();
    if (reset)
        m_climateDamageTimer = 0.0f;
    if (m_climate && IsInHostileClimate()) {
        m_climateDamageTimer += dt;
        const float period = float(m_climate->DamageTime);
        if (period > 0.0f && m_climateDamageTimer >= period) {
            m_climateDamageTimer -= period;
            TakeDamageRecord(*this, m_climate->DPS);
        }
    } else if (m_climate && IsFailing()) {
        m_failureTimer += dt;
        if (m_failureTimer >= m_climate->FailureTime) {
            m_failureTimer = m_climate->FailureTime;
            TakeDamageRecord(*this, 1.0f);
        }
    } else {
        m_climateDamageTimer = std::max(m_climateDamageTimer - dt, 0.0f);
    }
}

float Unit::GetFailureProgress()
{
    if (m_failureTimer != 0.0f && m_climate && IsFailing() && m_climate->FailureTime > 0.0f)
        return m_failureTimer / m_climate->FailureTime;
    return 0.0f;
}

void Unit::UpdateCrashTimers()
{
    const float dt = TimeSlice();
    m_crashCooldown = std::max(m_crashCooldown - dt, 0.0f);
    if (!m_crashSpark)
        return;
    m_crashSparkTime -= dt;
    if (m_crashSparkTime <= 0.0f) {
        m_crashSparkTime = 0.0f;
        ReleaseSparkEntity(m_crashSpark);
        m_crashSpark = nullptr;
    }
}

void Unit::AnnounceSlot(int message)
{
    EntityBasic* record = GetOwner();
    if (!record || !InStorage() || !LocalRecord(record) || record->GetSlot() == EntityBasic::NoSlot)
        return;
    UnitServices::Get().SayRadio(message, int(record->GetSlot()));
}

void Unit::OnProgramCompleted()
{
    if (LocalRecord(GetOwner()) && InStorage())
        AnnounceSlot(34);
}

// ---------------------------------------------------------------------------
// Orders

void Unit::PlanOrder(std::unique_ptr<UnitAction> action, int mode)
{
    EntityAI* ai = HandlerOf();
    if (!ai)
        return;
    ai->PlanAction(std::move(action), mode);
}

namespace {

// The unset marker vector of the AI's positions.
bool IsUnset(const qlr::Vector3& v)
{
    return v.x == -1.0e9f && v.y == -1.0e9f && v.z == -1.0e9f;
}

bool Enemies(InteractiveEntity* a, InteractiveEntity* b)
{
    const EntityBasic* ra = a->GetOwner();
    const EntityBasic* rb = b->GetOwner();
    UnitOwner* oa = ra ? ra->GetPlayer() : nullptr;
    UnitOwner* ob = rb ? rb->GetPlayer() : nullptr;
    return oa && ob && oa->IsEnemyOf(ob);
}

bool HasOwner(InteractiveEntity* entity)
{
    return entity->GetOwner() && entity->GetOwner()->GetPlayer();
}

// The world AI's route of that name; null without one.
RouteInst* FindAIRoute(const std::string& name)
{
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    return manager && !name.empty() ? manager->FindRoute(name.c_str()) : nullptr;
}

} // namespace

void Unit::GoTo(const qlr::Vector3& position, int mode)
{
    PostUnitCall(new UnitCall("GoTo", this, [position, mode](Unit& unit) {
        if (IsUnset(position) || !unit.GetAI())
            return;
        unit.PlanOrder(std::make_unique<WPMoveAction>(position), mode);
    }));
}

void Unit::Wait(float seconds, int mode)
{
    PostUnitCall(new UnitCall("Wait", this, [seconds, mode](Unit& unit) {
        unit.PlanOrder(std::make_unique<WaitAction>(std::isfinite(seconds) ? seconds * 1000.0f : 0.0f), mode);
    }));
}

void Unit::Attack(GameEntity* target, int mode)
{
    auto* aimed = dynamic_cast<InteractiveEntity*>(target);
    TrackingRef<InteractiveEntity>* kept = new TrackingRef<InteractiveEntity>();
    kept->Set(aimed);
    PostUnitCall(new UnitCall("Attack", this, [kept, mode](Unit& unit) {
        InteractiveEntity* other = kept->Get();
        if (!unit.GetAI() || !other || !other->GetAI())
            return;
        if (HasOwner(other) && HasOwner(&unit) && !Enemies(&unit, other))
            return;
        unit.PlanOrder(EntityAI::MakeOrderAction(EntityAI::Order::Attack, other), mode);
    }, kept));
}

void Unit::Assist(GameEntity* target, int mode)
{
    auto* other = dynamic_cast<InteractiveEntity*>(target);
    TrackingRef<InteractiveEntity>* kept = new TrackingRef<InteractiveEntity>();
    kept->Set(other);
    PostUnitCall(new UnitCall("Assist", this, [kept, mode](Unit& unit) {
        InteractiveEntity* friendly = kept->Get();
        if (!unit.GetAI() || !friendly || !friendly->GetAI() || Enemies(&unit, friendly))
            return;
        unit.PlanOrder(EntityAI::MakeOrderAction(EntityAI::Order::Assist, friendly), mode);
    }, kept));
}

void Unit::Help(GameEntity* target, int mode)
{
    auto* other = dynamic_cast<InteractiveEntity*>(target);
    TrackingRef<InteractiveEntity>* kept = new TrackingRef<InteractiveEntity>();
    kept->Set(other);
    PostUnitCall(new UnitCall("Help", this, [kept, mode](Unit& unit) {
        InteractiveEntity* friendly = kept->Get();
        if (!unit.GetAI() || !friendly || !friendly->GetAI() || Enemies(&unit, friendly))
            return;
        unit.PlanOrder(EntityAI::MakeOrderAction(EntityAI::Order::Help, friendly), mode);
    }, kept));
}

void Unit::Dock(int mode)
{
    PostUnitCall(new UnitCall("Dock", this, [mode](Unit& unit) {
        if (!unit.IsCarrierUnit())
            return;
        unit.PlanOrder(EntityAI::MakeOrderAction(EntityAI::Order::CarrierLand), mode);
    }));
}

void Unit::FollowRoute(const char* name, int mode, bool flag)
{
    const std::string route = name ? name : "";
    PostUnitCall(new UnitCall("FollowRoute", this, [route, mode, flag](Unit& unit) {
        GameEntity* found = s_findRoute && !route.empty() ? s_findRoute(route.c_str()) : nullptr;
        RouteInst* path = FindAIRoute(route);
        if (!found || !path || !unit.GetAI())
            return;
        unit.PlanOrder(std::make_unique<RouteFollowAction>(path, true, flag, nullptr, nullptr), mode);
    }));
}

void Unit::Follow(GameEntity* route, int mode)
{
    FollowRoute(route ? route->GetName() : nullptr, mode, false);
}

void Unit::FollowNoPathfinder(GameEntity* route, int mode)
{
    const std::string name = route && route->GetName() ? route->GetName() : "";
    PostUnitCall(new UnitCall("FollowNoPathfinder", this, [name, mode](Unit& unit) {
        GameEntity* found = s_findRoute && !name.empty() ? s_findRoute(name.c_str()) : nullptr;
        RouteInst* path = FindAIRoute(name);
        if (!found || !path || !unit.GetAI())
            return;
        unit.PlanOrder(std::make_unique<IRouteFollowAction>(path, true, false, nullptr, nullptr), mode);
    }));
}

void Unit::TurnAt(const qlr::Vector3& position, int mode)
{
    PostUnitCall(new UnitCall("TurnAt", this, [position, mode](Unit& unit) {
        if (!unit.GetAI())
            return;
        qlr::Vector3 direction = position - unit.GetOrigin();
        if (!unit.IsAircraft())
            direction.z = 0.0f;
        const float length = direction.Length();
        if (!(length > 0.0f) || !std::isfinite(length))
            return;
        unit.PlanOrder(EntityAI::MakeOrderAction(EntityAI::Order::Turn, nullptr, -1, direction * (1.0f / length)), mode);
    }));
}

void Unit::ClearPlan()
{
    PostUnitCall(new UnitCall("ClearPlan", this, [](Unit& unit) { unit.PlanClear(); }));
}

void Unit::EnqueueUndock()
{
    PostUnitCall(new UnitCall("EnqueueUndock", this, [](Unit& unit) {
        if (!unit.IsCarrierUnit() || !unit.GetOwner() || unit.IsDeployed() || !unit.GetAI())
            return;
        // At once, ahead of what the plan holds.
        unit.PlanOrder(EntityAI::MakeOrderAction(EntityAI::Order::Undock), 2);
    }));
}

void Unit::SuppressMotion(bool on)
{
    if (EntityAI* ai = GetAI())
        ai->m_motionAllowed = !on;
}

bool Unit::MotionSuppressed()
{
    return !GetAI() || !GetAI()->m_motionAllowed;
}

// ---------------------------------------------------------------------------
// The save record

void Unit::Serialize(qlr::SerializeOutputAdapter& out)
{
    InteractiveEntity::Serialize(out);
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Instance*>(m_target.Get()));
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Instance*>(GetActivatorEntity()));
    out.WriteUInt32(m_armour ? std::uint32_t(m_armour->ID) : NoArmour);
    out.WriteUInt8(static_cast<qlr::uchar>(m_armourVariant));
    out.WriteUInt32(std::uint32_t(m_surfaceType));
    out.WriteFloat(m_forsageTime);
    out.WriteFloat(m_forsageCooldown);
    const float timers[8] = {m_speedKmh,      m_lastMotionTime,  m_lastFallCheckHeight, m_fallStartHeight,
                             m_crashCooldown, m_burnDamageTimer, m_climateDamageTimer,  m_failureTimer};
    for (float value : timers)
        out.WriteFloat(value);
    out.WriteFloat(m_viewHeading);
    out.WriteFloat(m_viewPitch);
    out.WriteBool(m_inAnimatedMotion);
    out.WriteBool(m_boneEffect != nullptr);
    if (m_boneEffect)
        m_boneEffect->anchor.Serialize(out);
}

bool Unit::ReadRecordTail(qlr::SerializeInputAdapter& in)
{
    if (!InteractiveEntity::ReadRecordTail(in))
        return false;
    auto saved = std::make_unique<SavedUnit>();
    saved->target = in.ReadReference(qlr::Entity::INSTANCE_TAG);
    saved->activator = in.ReadReference(qlr::Entity::INSTANCE_TAG);
    saved->armourId = in.ReadUInt32();
    saved->variant = in.ReadUInt8();
    saved->surface = in.ReadUInt32();
    saved->forsageTime = in.ReadFloat();
    saved->forsageCooldown = in.ReadFloat();
    for (float& value : saved->timers)
        value = in.ReadFloat();
    saved->viewHeading = in.ReadFloat();
    saved->viewPitch = in.ReadFloat();
    saved->animated = in.ReadBool();
    const bool hasBone = in.ReadBool();
    if (hasBone && !in.HasReadError()) {
        // The setting is found again by its preload entry's key and its
        // index there; the anchor reads the particle definition from it.
        saved->bone = std::make_unique<BoneEffect>();
        BoneEffect& made = *saved->bone;
        made.anchor.Serialize(in, [&made](std::uint32_t key, std::uint32_t index, DamageParticleDefinition& found) {
            BoneEffectSetting setting;
            if (!UnitServices::Get().FindEffectSetting(key, index, setting))
                return false;
            made.settingId = setting.id;
            found = setting.particle;
            return true;
        });
    }
    bool ok = !in.HasReadError() && saved->variant <= 2 && saved->surface <= 20u;
    for (float value : {saved->forsageTime, saved->forsageCooldown, saved->viewHeading, saved->viewPitch})
        ok = ok && std::isfinite(value);
    for (float value : saved->timers)
        ok = ok && std::isfinite(value);
    m_savedUnit = std::move(saved);
    return ok && ReadClassRecord(in) && !in.HasReadError();
}

void Unit::DropRecordTail()
{
    // A refused record leaves the particle it names alone.
    if (m_savedUnit && m_savedUnit->bone)
        m_savedUnit->bone->anchor.SetParticle(nullptr);
    m_savedUnit.reset();
    InteractiveEntity::DropRecordTail();
}

void Unit::TakeRecordTail()
{
    InteractiveEntity::TakeRecordTail();
    std::unique_ptr<SavedUnit> saved = std::move(m_savedUnit);
    if (!saved)
        return;
    const CItemTemplate* armour = nullptr;
    if (saved->armourId != NoArmour) {
        const DataTemplateStore* store = DataTemplateStore::GetInstance();
        const CItemTemplateList* items = store ? store->GetItemList() : nullptr;
        armour = items ? items->GetById(int(saved->armourId)) : nullptr;
    }
    auto* target = static_cast<qlr::Instance*>(saved->target);
    m_target.Set(target ? dynamic_cast<InteractiveEntity*>(target) : nullptr);
    auto* activator = static_cast<qlr::Instance*>(saved->activator);
    m_activator.Set(activator ? dynamic_cast<ReferenceAnchor*>(activator) : nullptr);
    m_armour = armour && armour->ID != -1 ? armour : nullptr;
    m_armourVariant = m_armour ? saved->variant : 0;
    m_surfaceType = int(saved->surface);
    m_forsageTime = std::max(saved->forsageTime, 0.0f);
    m_forsageCooldown = std::max(saved->forsageCooldown, 0.0f);
    m_speedKmh = saved->timers[0];
    m_lastMotionTime = saved->timers[1];
    m_lastFallCheckHeight = saved->timers[2];
    m_fallStartHeight = saved->timers[3];
    m_crashCooldown = saved->timers[4];
    m_burnDamageTimer = saved->timers[5];
    m_climateDamageTimer = saved->timers[6];
    m_failureTimer = saved->timers[7];
    m_viewHeading = WrapDegrees(saved->viewHeading);
    m_viewPitch = WrapDegrees(saved->viewPitch);
    m_inAnimatedMotion = saved->animated;
    SetBoneEffect(std::move(saved->bone));
    TakeClassRecord();
    // The damage particle that played when the save was made plays again.
    if (m_boneEffect && m_boneEffect->anchor.WantsRestart())
        OnHealthChanged(GetHealth(), GetHealth());
}

// ---------------------------------------------------------------------------
// The network update

void Unit::WriteNetworkUpdate(qlr::PacketSerializeOutputAdapter& writer)
{
    writer.WriteMatrix43AsQuaternionVector(IGetMatrix());
    qlr::PhysicsController* body = GetPhysics();
    writer.WriteVector3(body ? body->GetVelocity() : qlr::Vector3(0.0f, 0.0f, 0.0f));
    writer.WriteFloat(s_timingValue);
    const EquipmentRack* rack = GetRack();
    const std::size_t items = rack ? rack->GetItems().size() : 0;
    writer.WriteUByte(static_cast<unsigned char>(std::min<std::size_t>(items, 255)));
}

void Unit::OnUpdate(unsigned short id, qlr::PacketSerializeOutputAdapter* writer)
{
    if (!writer)
        return;
    WriteNetworkUpdate(*writer);
    InteractiveEntity::OnUpdate(id, writer);
}

bool Unit::OnMessage(qlr::uint peer, unsigned short id, qlr::PacketSerializeInputAdapter* reader)
{
    if (!reader || !ReadNetworkUpdate(peer, this, *reader))
        return false;
    return InteractiveEntity::OnMessage(peer, id, reader);
}

bool Unit::ReadNetworkUpdate(qlr::uint peer, Unit* unit, qlr::PacketSerializeInputAdapter& reader)
{
    if (peer != qlr::NetHost::SERVER_PEER || !unit) {
        ++s_droppedUpdates;
        return false;
    }
    qlr::Vector3 position;
    const qlr::Quaternion rotation = reader.ReadMatrix43AsQuaternionVector(position);
    const qlr::Vector3 velocity = reader.ReadVector3();
    const float timing = reader.ReadFloat();
    reader.ReadUByte();
    bool ok = !reader.HasError() && std::isfinite(timing);
    for (float v : {rotation.x, rotation.y, rotation.z, rotation.w, position.x, position.y, position.z, velocity.x,
                    velocity.y, velocity.z})
        ok = ok && std::isfinite(v);
    const float norm = rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                       rotation.w * rotation.w;
    ok = ok && norm > 0.0f;
    if (!ok) {
        ++s_droppedUpdates;
        return false;
    }
    qlr::Matrix43 matrix;
    matrix.SetQuaternion(rotation.Normalized());
    matrix.m[3] = position;
    unit->SetMatrix(matrix);
    if (qlr::PhysicsController* body = unit->GetPhysics())
        body->SetVelocity(velocity);
    unit->m_receivedTiming = timing;
    return true;
}

void Unit::AttachToCarryingUnit(Unit* carrier)
{
    if (carrier == this)
        return;
    m_carryingUnit.Set(carrier);
    if (carrier)
        carrier->OnUnitAttached(*this);
}

Unit* Unit::GetCarryingUnit() const
{
    return dynamic_cast<Unit*>(m_carryingUnit.Get());
}

} // namespace game
