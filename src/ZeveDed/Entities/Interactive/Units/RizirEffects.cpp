// The Rizir's frame effects besides flying: engine visuals, landing gear,
// flames and heat haze, ground dust and water spray, gusts, the lock
// warning, wreck pieces, placing on the ground and on a lift, and its views.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <string>
#include <utility>

#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/AircraftServices.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/Interactive/Units/RizirEffectServices.h"
#include "ZeveDed/Entities/Interactive/Units/UnitServices.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/Items/GearAncestor.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/UIManager.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "math/qlr_random.h"
#include "models/qlr_animation.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "physicsapi/qlr_physics.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

// The flames' attachment points and angle triples (elevation, heading,
// roll).
constexpr int FlamePoints[3] = {3, 0, 1};
const qlr::Vector3 FlameAngles[3] = {qlr::Vector3(270.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 0.0f, 0.0f),
                                     qlr::Vector3(0.0f, 0.0f, 0.0f)};
// Ground traces: the dust's and the lift's flags, the placing's.
constexpr unsigned DustTraceFlags = 368;
constexpr unsigned SettleTraceFlags = 336;
constexpr std::uint32_t SurfaceWater = 5;
constexpr std::uint32_t TerrainSurface = 0x80000u;
// The spray is full at this height over water and gone 224 units higher.
constexpr float SprayFullHeight = 96.0f;
constexpr float SprayRange = 224.0f;
// The countermeasure's lock warning threshold.
constexpr float LockAlarm = 1.0f;
// The engine flag the current item gets as control comes back.
constexpr std::uint32_t ItemRefreshFlag = 0x40000000u;
// A record flag that keeps the default views.
constexpr std::uint32_t RecordNoAircraftView = 0x2000u;
// The ground view holds this long after the Rizir was last near the ground.
constexpr float GroundViewHold = 1.33f;
const char* const LegBones[4] = {"riz_leg1d_l", "riz_leg1d_r", "riz_leg2g_r", "riz_leg2g_l"};

unsigned s_effectRowWarnings = 0;

// One warning for each row and column whose divisor is 0. A row is known
// by the serial of its store with its table and ID, a locker without a row
// by its own serial (serials are never shared).
void WarnZeroDivisor(unsigned source, const char* table, int id, const char* column, const char* effect)
{
    static std::set<std::tuple<unsigned, std::string, int, std::string>> warned;
    if (!warned.insert({source, table, id, column}).second)
        return;
    ++s_effectRowWarnings;
    qlr::LogSeamF(3, "!!! %s row %d: %s is 0; %s", table, id, column, effect);
}

std::uint32_t KindOf(std::uint32_t surface)
{
    return surface >> 24;
}

// The shortest way from a to b (degrees) by t.
float BlendAngle(float a, float b, float t)
{
    return a + Aircraft::AngleDelta(b, a) * t;
}

} // namespace

unsigned Rizir::GetEffectRowWarnings()
{
    return s_effectRowWarnings;
}

bool Rizir::IsPlaceholderRecord() const
{
    const EntityBasic* record = GetOwner();
    return record && (record->IsDummy() || (record->GetFlags() & RecordNoAircraftView) != 0);
}

// ---------------------------------------------------------------------------
// Visibility and engine visuals

void Rizir::EOnVisible(qlr::Entity*, int)
{
    qlr::BaseWorld* world = GetWorld();
    if (world && world->IsEditMode())
        return;
    if (!IsLanded() && !IsWreck()) {
        const GameSession* game = GetGame();
        if (!game || !game->IsClient())
            UpdateEngineValues();
        if (!IsDummyUnit()) {
            UpdateEngineVisuals();
            UpdateGear();
        }
    }
    m_visibleFrame = world ? world->GetFrameCount() : 0;
    // The equipment is seen in this frame: its items refresh.
    if (EquipmentRack* rack = GetRack())
        rack->m_flags |= EquipmentRack::RefreshPending;
}

void Rizir::UpdateEngineVisuals()
{
    const float d = IsLanded() || m_wreckTime > 0.0f ? 0.0f : 1.0f;
    float b = 0.1f;
    if (!IsCargoAttached() || !m_cargoHook.GetCargo())
        b = std::min(m_dustEffect ? m_dustEffect->fraction : 1.0f, 0.1f);
    ApplyEngineVisuals(d * m_engineLoad * b * 10.0f);
}

void Rizir::InstallAnimator()
{
    if (IsWreck())
        return;
    ReleaseGearAnimation();
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    const qlr::MeshObject* model = instance ? instance->GetMeshObject() : nullptr;
    if (!instance || !model)
        return;
    instance->SetAnimator(nullptr, qlr::BitField64<128>());
    m_animator.SetPose({m_animValues, m_angles, m_engineLoad});
    instance->SetAnimator(&m_animator, RizirAnimator::EngineMask(model->GetSkeleton()));
    // The gear's animation stands in slot 0; the Rizir keeps a reference
    // of its own, as the slot may take another animation.
    m_gearAnimation = SetAnimationFromPreload(GearAnimationKey);
    if (m_gearAnimation)
        m_gearAnimation->AddRef();
}

void Rizir::ReleaseGearAnimation()
{
    if (m_gearAnimation)
        m_gearAnimation->Release();
    m_gearAnimation = nullptr;
}

void Rizir::ApplyEngineVisuals(float x)
{
    m_engineLoad = x;
    const float r = std::clamp(m_animValues[5], -0.1f, 0.1f);
    m_animValues[6] = m_animValues[4] * 90.0f;
    m_animValues[7] = (m_animValues[5] - r) * 45.0f;
    m_animValues[8] = -m_animValues[7];
    m_animValues[9] = 0.0f;
    m_animValues[10] = r * 90.0f;
    m_animator.SetPose({m_animValues, m_angles, x});
    DirtyFlags(0x10000000u);
    RizirEffectServices& services = RizirEffectServices::Get();
    for (int i = 0; i < 3; ++i)
        if (m_flames[i] && m_heatHazes[i])
            services.CarryHaze(m_heatHazes[i], m_flames[i], x);
}

// ---------------------------------------------------------------------------
// Landing gear

void Rizir::UpdateGear()
{
    const CAirVehicleTemplate* row = GetAirRow();
    qlr::PhysicsController* body = GetPhysics();
    float s = 0.0f;
    if (body) {
        const qlr::Vector3 v = body->GetVelocity();
        s = std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z);
    }
    float f = m_dustEffect ? m_dustEffect->fraction : 1.0f;
    if (m_cargoHook.GetCargo() || m_cargoHook.GetGrabTarget())
        f = 1.0f;
    const float dt = TimeSlice();
    const float gearOut = row ? row->GearOut : 0.0f;
    if (row && !(gearOut > 0.0f))
        WarnZeroDivisor(DataTemplateStore::GetInstanceSerial(), "AirVehicle", row->ID, "GearOut",
                        "the gear never lowers");
    const bool mayExtend = s < gearOut * 32.0f;
    const bool mustRetract = m_gearPosition > 0.0f && row && s > row->GearIn * 32.0f;
    SetCargoSearchAllowed(!mustRetract);
    if ((f > 0.5f || mustRetract) && m_gearPosition != 0.0f)
        m_gearPosition = std::max(m_gearPosition - dt * GearRate, 0.0f);
    else if (f < 0.4f && m_gearPosition != 1.0f && mayExtend)
        m_gearPosition = std::min(m_gearPosition + dt * GearRate, 1.0f);
    if (m_gearPosition > 0.0f && m_gearPosition < 1.0f && !(m_wreckTime > 0.0f))
        SetGearPhase(m_gearPosition);
}

void Rizir::SetGearPhase(float phase)
{
    SetAnimPhase(m_gearAnimation, phase);
    m_gearPosition = phase;
}

// ---------------------------------------------------------------------------
// Flames

void Rizir::CreateFlames()
{
    if (IsWreck())
        return;
    RizirEffectServices& services = RizirEffectServices::Get();
    for (int i = 0; i < 3; ++i) {
        if (m_flames[i] == 0)
            m_flames[i] = services.CreateFlame(this, FlamePoints[i], FlameAngles[i], FlameStyle);
        if (m_heatHazes[i] == 0)
            m_heatHazes[i] = services.CreateHeatHaze(this, HazeSize, "flameheat");
    }
    RefreshFlames();
}

void Rizir::DeleteFlames()
{
    RizirEffectServices& services = RizirEffectServices::Get();
    for (int i = 0; i < 3; ++i) {
        if (m_flames[i])
            services.DeleteEffect(m_flames[i]);
        if (m_heatHazes[i])
            services.DeleteEffect(m_heatHazes[i]);
        m_flames[i] = m_heatHazes[i] = 0;
    }
}

void Rizir::SetFlamesVisible(bool on)
{
    RizirEffectServices& services = RizirEffectServices::Get();
    for (int i = 0; i < 3; ++i) {
        if (m_flames[i])
            services.SetEffectVisible(m_flames[i], on);
        if (m_heatHazes[i])
            services.SetEffectVisible(m_heatHazes[i], on);
    }
}

void Rizir::RefreshFlames()
{
    SetFlamesVisible((m_flameFlags & 3) == 3);
}

void Rizir::SetEngineRunning(bool on)
{
    m_flameFlags = std::uint8_t(on ? (m_flameFlags | 2) : (m_flameFlags & ~2));
    RefreshFlames();
}

void Rizir::SetFlamesAllowed(bool on)
{
    m_flameFlags = std::uint8_t(on ? (m_flameFlags | 1) : (m_flameFlags & ~1));
    RefreshFlames();
}

// ---------------------------------------------------------------------------
// Ground dust and spray

void Rizir::CreateDustEffect()
{
    if (m_dustEffect)
        return;
    const EntityStyleInfo* style = GetStyleInfo();
    const CEntityTemplate* entity = style ? style->entity : nullptr;
    if (!entity)
        return;
    int made = 0;
    for (const CEntityDustTemplate* row : entity->EntityDustByEntity) {
        if (!row || row->ID == -1)
            continue;
        if (made == 2) {
            // Once for each entity row, however often its dust is made.
            static std::set<std::pair<unsigned, int>> warned;
            const char* name = GetClass() ? GetClass()->GetName() : nullptr;
            if (warned.insert({DataTemplateStore::GetInstanceSerial(), entity->ID}).second)
                qlr::LogSeamF(3, "!!! EntityDust table contains too many row definitions for class \"%s\"",
                              name ? name : "");
            break;
        }
        // The second row replaces the first, which goes with its particle.
        m_dustEffect = std::make_unique<GroundDustEffect>(row);
        ++made;
    }
}

void Rizir::StartDustEffect(int particle)
{
    CreateDustEffect();
    if (m_dustEffect)
        m_dustEffect->Start(this, particle);
    m_dustActive = true;
}

void Rizir::StopDustEffect(bool now)
{
    if (m_dustEffect) {
        m_dustEffect->Stop(now);
        if (now)
            m_dustEffect.reset();
    }
    m_dustActive = false;
}

void Rizir::UpdateDustEffect()
{
    if (m_dustEffect)
        m_dustEffect->Update();
}

int Rizir::GetSurfaceParticle(std::uint32_t kind) const
{
    const EntityStyleInfo* style = GetStyleInfo();
    const CEntityTemplate* entity = style ? style->entity : nullptr;
    if (!entity || kind > 17)
        return -1;
    for (const CDustTemplate* row : entity->DustByEntity)
        if (row && row->ID != -1 && row->Material >= 0 && std::uint32_t(row->Material) == kind)
            return row->ParticleRef ? row->Particle : -1;
    return -1;
}

void Rizir::UpdateGroundEffect(float strength)
{
    CreateDustEffect();
    if (!m_dustEffect)
        return;
    GroundDustEffect& dust = *m_dustEffect;
    const CEntityDustTemplate* entry = dust.GetEntry();
    qlr::Vector3 from = GetOrigin();
    qlr::Vector3 to = from + qlr::Vector3(0.0f, 0.0f, entry->Length * 32.0f);
    const qlr::Vector3 offset = dust.GetOffset();
    if (offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f) {
        const qlr::Vector3 shift = CoordToParent(offset) - GetOrigin();
        from += shift;
        to += shift;
    }
    RizirEffectServices& services = RizirEffectServices::Get();
    RizirEffectServices::GroundTrace hit;
    if (!services.TraceGround(from, to, this, DustTraceFlags, hit)) {
        hit = RizirEffectServices::GroundTrace();
        hit.position = to;
    }
    dust.hitPosition = hit.position;
    dust.fraction = hit.fraction;
    const std::uint32_t previous = dust.surface;
    dust.surface = hit.surface;
    std::uint32_t kind = KindOf(hit.surface);
    if (kind == SurfaceWater) {
        if (IsPlayerControlled())
            services.SetWaterSpray(1.0f - Clamp01((from.z - SprayFullHeight) / SprayRange));
        dust.hitPosition.z = entry->UnderWater ? to.z : (hit.hasWaterLevel ? hit.waterLevel : 0.0f);
    }
    if (!(hit.surface & TerrainSurface) && kind != SurfaceWater)
        kind = 0;
    if (strength < entry->Hysteresis) {
        dust.hitPosition.z = to.z;
        kind = 0;
    }
    if (strength < 1.0f) {
        StopDustEffect(false);
    } else if (dust.surface != previous) {
        const int particle = kind != 0 ? GetSurfaceParticle(kind) : -1;
        StopDustEffect(false);
        if (particle != -1)
            StartDustEffect(particle);
    }
    if (m_dustEffect)
        m_dustEffect->Update();
}

// ---------------------------------------------------------------------------
// Gusts and the lock warning

void Rizir::ApplyClimateImpulse(float w)
{
    m_gustTimer = std::max(m_gustTimer - TimeSlice(), 0.0f);
    if (m_gustTimer > 0.0f)
        return;
    const CIslandClimateTemplate* climate = m_climate;
    if (!climate)
        return;
    const float timing = climate->ImpulseTiming;
    if (timing == 0.0f || !std::isfinite(timing)) {
        WarnZeroDivisor(DataTemplateStore::GetInstanceSerial(), "IslandClimate", climate->ID, "ImpulseTiming",
                        "no gusts blow");
        return;
    }
    m_gustTimer = w - qlr::NextRandomUnit() + timing / 2.0f;
    const float a = qlr::NextRandomUnit() * 360.0f;
    const float b = qlr::NextRandomUnit() * 360.0f;
    const float c = qlr::NextRandomUnit() * 360.0f;
    qlr::Vector3 direction = qlr::Matrix33::FromAngles(a, b, c, 1.0f).m[0];
    // Gusts never push up.
    if (direction.z > 0.0f)
        direction.z = -direction.z;
    if (climate->ImpulseShakeRef && climate->ImpulseShakeRef->ID != -1)
        ApplyShake(climate->ImpulseShakeRef, m_gustTimer * 0.66f);
    ApplyImpulse(direction * (climate->ImpulseStrength * w));
}

bool Rizir::UpdateLockWarning(GameEntity* locker)
{
    if (!locker)
        return false;
    bool fired = false;
    RizirEffectServices& services = RizirEffectServices::Get();
    const float d = (locker->GetOrigin() - GetOrigin()).Length();
    const void* row = nullptr;
    const float r = services.GetLockRange(locker, row);
    if (!(r > 0.0f))
        WarnZeroDivisor(row ? DataTemplateStore::GetInstanceSerial() : locker->GetSerial(), "Weapon", -1,
                        "lock range", "the lock gives no warning");
    if (r > d && r > 0.0f) {
        m_lockWarning += (1.0f - d / r) * 2.0f;
        if (m_lockWarning >= LockAlarm) {
            // A launcher with charges left (-1: unlimited) is used.
            GearAncestor* decoy = GetCountermeasure();
            if (decoy && decoy->GetAmmo() != 0) {
                decoy->SetTrigger(true, false, false);
                services.NotifyDecoy(locker);
                fired = true;
            }
            m_lockWarning = 0.0f;
        }
    }
    if (IsPlayerControlled()) {
        if (UIManager* ui = GetUIManager())
            ui->ShowHudLockWarning();
        CallOnGameEvent("beinglocked");
    }
    return fired;
}

GearAncestor* Rizir::GetCountermeasure() const
{
    const EquipmentRack* rack = GetRack();
    if (!rack)
        return nullptr;
    for (Item* item : rack->GetItems())
        if (std::find(std::begin(CountermeasureTemplates), std::end(CountermeasureTemplates),
                      item->GetTemplateId()) != std::end(CountermeasureTemplates))
            return dynamic_cast<GearAncestor*>(item);
    return nullptr;
}

Item* Rizir::GetAimedItem() const
{
    return m_aimedItem.Get();
}

// ---------------------------------------------------------------------------
// AI aim

void Rizir::UpdateAIAim()
{
    EntityAI* ai = GetAI();
    auto* item = dynamic_cast<Weapon*>(ai ? GetCurrentItem() : nullptr);
    if (!item)
        return;
    // The weapon aimed last lets its target go while it is still current;
    // one that went is forgotten by its reference.
    if (m_aimedItem.Get() == item)
        item->SetTarget(nullptr, qlr::Vector3(0.0f, 0.0f, 0.0f));
    m_aimedItem.Reset();
    const qlr::Vector3 target = ai->m_target.position;
    if (!item->CanFire() || (target.x == 0.0f && target.y == 0.0f && target.z == 0.0f))
        return;
    const CItemTemplate* row = item->GetItemTemplate();
    const CWeaponDataTemplate* weapon = row ? row->WeaponDataRef : nullptr;
    const float halfAngle = weapon && weapon->ID != -1 ? weapon->AimAngle : 0.0f;
    const qlr::Vector3 way = (target - item->GetMuzzlePoint()).Normalized();
    const qlr::Vector3 firing = item->GetWeaponFrame().m[0].Normalized();
    if (std::cos(halfAngle * qlr::PI / 180.0f) <= qlr::Vector3::Dot(way, firing)) {
        AimHeldItem(*item, target, dynamic_cast<InteractiveEntity*>(ai->m_target.entity));
        m_aimedItem.Set(item);
    }
}

// ---------------------------------------------------------------------------
// Wreck pieces

void Rizir::OnUnitDestroyed()
{
    if (!(m_stateBits & Intact))
        return;
    qlr::PhysicsController* body = GetPhysics();
    const qlr::Vector3 velocity = body ? body->GetVelocity() : qlr::Vector3(0.0f, 0.0f, 0.0f);
    const float r = qlr::NextRandomUnit() * 0.5f;
    RizirEffectServices& services = RizirEffectServices::Get();
    const char* bones[2] = {"riz_fix_L", "riz_fix_R"};
    for (int i = 0; i < 2; ++i) {
        qlr::Matrix43 bone(true);
        if (!services.GetBoneTransform(this, bones[i], bone))
            continue;
        if (i == 1)
            bone = qlr::Matrix43(qlr::Matrix33::RotationZ(180.0f), qlr::Vector3(0.0f, 0.0f, 0.0f)) * bone;
        services.SpawnWreckPiece(this, bone * IGetMatrix(), (1.0f - r) * 30.0f, bone.m[3], velocity);
    }
    // The wind goes with the intact Rizir.
    m_downwash.Unregister();
    SetCargoAreaTimer(0.0f);
    m_cargoHook.ReleaseCargo();
    Aircraft::OnUnitDestroyed();
}

// ---------------------------------------------------------------------------
// Placing

void Rizir::SettleOnGround(const qlr::Vector3& position, float)
{
    if (!GetPhysics())
        return;
    RizirEffectServices& services = RizirEffectServices::Get();
    std::vector<qlr::Vector3> hits;
    for (const char* leg : LegBones) {
        qlr::Matrix43 bone(true);
        if (!services.GetBoneTransform(this, leg, bone))
            continue;
        const qlr::Vector3 point = CoordToParent(bone.m[3]);
        RizirEffectServices::GroundTrace hit;
        if (services.TraceGround(point + qlr::Vector3(0.0f, 0.0f, 16.0f), point - qlr::Vector3(0.0f, 0.0f, 1024.0f),
                                 this, SettleTraceFlags, hit))
            hits.push_back(hit.position);
    }
    if (hits.empty())
        return;
    std::sort(hits.begin(), hits.end(), [](const qlr::Vector3& a, const qlr::Vector3& b) { return a.z > b.z; });
    // Without a third hit that spans a plane with the first two (legs over
    // one point or one line), the ground is taken level at the highest hit.
    qlr::Vector3 normal(0.0f, 0.0f, 1.0f);
    const qlr::Vector3 edge = hits.size() >= 3 ? hits[1] - hits[0] : qlr::Vector3(0.0f, 0.0f, 0.0f);
    const float edgeLength = qlr::Vector3(edge.x, edge.y, 0.0f).Length();
    for (std::size_t i = 2; i < hits.size() && edgeLength > 1e-3f; ++i) {
        const qlr::Vector3 way = hits[i] - hits[0];
        const float wayLength = qlr::Vector3(way.x, way.y, 0.0f).Length();
        if (!(wayLength > 1e-3f))
            continue;
        const float cosine = (edge.x * way.x + edge.y * way.y) / (edgeLength * wayLength);
        if (std::fabs(cosine) > 0.9f)
            continue;
        qlr::Vector3 n = qlr::Vector3::Cross(edge, way);
        const float length = n.Length();
        if (!(length > 0.0f) || !std::isfinite(length))
            continue;
        n = n * (1.0f / length);
        normal = n.z < 0.0f ? n * -1.0f : n;
        break;
    }
    if (normal.z < 0.5f)
        return;
    const qlr::Vector3 p = position + qlr::Vector3(0.0f, 0.0f, 32.0f);
    const qlr::Vector3 origin = p - normal * qlr::Vector3::Dot(p - hits[0], normal);
    qlr::Matrix43 m = IGetMatrix();
    const qlr::Vector3 side = qlr::Vector3::Cross(normal, m.m[0]).Normalized();
    m.m[0] = qlr::Vector3::Cross(side, normal);
    m.m[1] = side;
    m.m[2] = normal;
    m.m[3] = origin;
    ISetMatrix(m);
}

void Rizir::PlaceAt(const qlr::Vector3& point, float heading)
{
    Aircraft::PlaceAt(point, heading);
    qlr::BaseWorld* world = GetWorld();
    if (!GetPhysics() || (world && world->IsEditMode()))
        return;
    const qlr::Vector3 position = GetOrigin();
    RizirEffectServices::GroundTrace hit;
    if (RizirEffectServices::Get().TraceGround(position + qlr::Vector3(0.0f, 0.0f, 160.0f),
                                               position - qlr::Vector3(0.0f, 0.0f, 6400.0f), this, DustTraceFlags,
                                               hit) &&
        hit.fraction < 1.0f) {
        const qlr::Vector3 above = hit.position + qlr::Vector3(0.0f, 0.0f, 640.0f);
        SetOrigin(above);
        m_restPoint = above;
    }
}

void Rizir::SetBayPose(const qlr::Vector3& point, const qlr::Vector3& angles, float heading, float progress,
                       float duration, bool docking, bool lifted)
{
    if (!std::isfinite(progress) || !std::isfinite(duration))
        return;
    const float p1 = duration > 0.333f ? 0.333f : duration * 0.333f;
    const float p2 = duration > 0.666f ? 0.666f : duration * 0.666f;
    const float t = duration * progress;
    const float s1 = p1 <= 0.0f ? 0.0f : (p1 > t ? t / p1 : 1.0f);
    const float s3 = p2 > 0.0f && p2 <= t ? (t - p2) / (duration - p2) : 0.0f;
    float g = 1.0f;
    if (s3 <= 0.33f)
        g = 3.0f * s3;
    else if (s3 >= 0.66f)
        g = 3.0f * (1.0f - s3);
    ApplyEngineVisuals(g * (docking ? 0.44f : 0.66f));
    const float r = std::clamp(s1, -0.1f, 0.1f);
    m_animValues[6] = 0.0f;
    m_animValues[7] = m_animValues[8] = 80.0f - std::fabs(s1) * 80.0f;
    m_animValues[9] = r * 90.0f;
    m_animValues[10] = 0.0f;
    SetGearPhase(1.0f - s3);
    if (!lifted)
        return;
    SetOrigin(point + (m_restPoint - point) * s3);
    if (docking)
        SetAngles(qlr::Vector3(BlendAngle(0.0f, angles.y, s3), BlendAngle(heading, angles.x, s3),
                               BlendAngle(0.0f, angles.z, s3)));
    Update();
}

// ---------------------------------------------------------------------------
// Views

unsigned Rizir::OwnerKey() const
{
    const UnitOwner* player = GetOwner() ? GetOwner()->GetPlayer() : nullptr;
    return player ? player->GetOwnerSerial() : 0;
}

void Rizir::SetCameraPreference(bool on)
{
    RizirEffectServices& services = RizirEffectServices::Get();
    const unsigned owner = OwnerKey();
    if (services.GetViewSwitch(owner) != on) {
        services.SetViewSwitch(owner, on);
        OnAutoPilotChanged(true);
    }
}

unsigned Rizir::ChooseCameraMode()
{
    if (IsDummyUnit() || IsPlaceholderRecord())
        return 0;
    return RizirEffectServices::Get().GetViewSwitch(OwnerKey()) ? 1u : 0u;
}

void Rizir::RefreshCameraMode()
{
    const unsigned mode = ChooseCameraMode();
    if (mode != m_cameraMode) {
        m_cameraMode = mode;
        OnAutoPilotChanged(true);
    }
}

void Rizir::ToggleCamera(bool announce)
{
    const unsigned old = m_cameraMode;
    if (IsDummyUnit()) {
        m_cameraMode = 0;
    } else {
        RizirEffectServices& services = RizirEffectServices::Get();
        const bool on = !services.GetViewSwitch(OwnerKey());
        services.SetViewSwitch(OwnerKey(), on);
        m_cameraMode = on ? 1u : 0u;
    }
    OnAutoPilotChanged(true);
    if (announce && IsPlayerControlled()) {
        m_cameraMode = old;
        if (old != 0)
            if (GameSession* game = GetGame())
                game->OnGameEvent(old == 1 ? "unit_cam3rd" : "unit_cam1st");
    }
}

const CCameraTemplate* Rizir::GetCameraDefinition()
{
    const EntityStyleInfo* style = GetStyleInfo();
    const CEntityTemplate* entity = style ? style->entity : nullptr;
    if (!entity)
        return nullptr;
    const CCameraTemplate* row = nullptr;
    if (IsWreck())
        row = entity->CameraDeathRef;
    else if (m_cameraMode == 1)
        row = entity->CameraCockpitRef;
    else
        row = entity->CameraWeaponRef;
    return row && row->ID != -1 ? row : nullptr;
}

void Rizir::OnAutoPilotChanged(bool on)
{
    if (IsWreck())
        return;
    const EntityStyleInfo* style = GetStyleInfo();
    const CEntityTemplate* entity = style ? style->entity : nullptr;
    const CCameraTemplate* row = entity ? (m_cameraMode == 0 ? entity->CameraWeaponRef : entity->CameraCockpitRef)
                                        : nullptr;
    if (row && row->ID != -1)
        UnitServices::Get().ShowHUDMessage(row->Hud);
    if (m_cameraMode == 0)
        s_groundViewTimer = 0.0f;
    Aircraft::OnAutoPilotChanged(on);
}

void Rizir::RefreshControl()
{
    if (Item* item = GetCurrentItem()) {
        item->DirtyFlags(ItemRefreshFlag);
        item->Update();
    }
    if (IsSelected() && IsPlayerControlled())
        ResumeControl();
}

namespace {

// Control changing hands ends the ground view, wakes the body as asked and
// puts a dummy unit back to the default camera.
void EndGroundView(Rizir& rizir, qlr::ActiveState wake, auto& cameraMode)
{
    Rizir::ResetGroundViewTimer();
    if (qlr::PhysicsController* body = rizir.GetPhysics())
        body->SetActive(wake);
    if (rizir.IsDummyUnit())
        cameraMode = 0;
}

} // namespace

void Rizir::OnControlTaken()
{
    EndGroundView(*this, qlr::AS_NEVERSLEEP, m_cameraMode);
    Aircraft::OnControlTaken();
}

void Rizir::OnControlReleased()
{
    EndGroundView(*this, qlr::AS_ACTIVATE, m_cameraMode);
    Aircraft::OnControlReleased();
}

Rizir::View Rizir::SelectView(float dt)
{
    if (IsWreck() && (m_stateBits & Intact))
        return View::Default;
    const qlr::Matrix43& m = IGetMatrix();
    if (m.m[2].z < 0.5f && m_dustEffect) {
        const float h = m.m[3].z - m_dustEffect->hitPosition.z;
        const bool near = h < 0.0f || (m_cameraMode != 0 ? h < 640.0f : h < 64.0f);
        if (near)
            s_groundViewTimer = GroundViewHold;
    }
    if (s_groundViewTimer <= 0.0f)
        return m_cameraMode == 0 || IsPlaceholderRecord() ? View::Basic : View::Cargo;
    s_groundViewTimer = std::max(s_groundViewTimer - dt, 0.0f);
    return View::Default;
}

void Rizir::ShowHUDTelemetry()
{
    if (!IsPlayerControlled())
        return;
    UIManager* ui = GetUIManager();
    if (!ui)
        return;
    // The panel's second readout is the height the Rizir rests at (world
    // units); its warning reference goes in metres.
    const CAirVehicleTemplate* row = GetAirRow();
    const float warningHeight = row ? row->MinElevation + row->ElevationWarning : 0.0f;
    ui->SetHudMotion(GetAngles(), GetSpeedKmh(), m_restPoint.z, warningHeight * 0.03125f, 0.0f, 0.0f);
}

qlr::Matrix43 Rizir::ComputeView(const CCameraTemplate* row, bool cargoTerms, float dt)
{
    ShowHUDTelemetry();
    qlr::Vector3 offset = row ? qlr::Vector3(row->X, row->Y, row->Z) : qlr::Vector3(0.0f, 0.0f, 0.0f);
    float pitch = 0.0f;
    if (cargoTerms) {
        m_candidateViewBlend = Blend(m_candidateViewBlend, m_cargoHook.GetGrabTarget() ? 1.0f : 0.0f, dt);
        m_cargoViewBlend = Blend(m_cargoViewBlend, m_cargoHook.GetCargo() ? 1.0f : 0.0f, dt);
        offset.z -= m_cargoViewBlend * 256.0f;
        pitch = m_candidateViewBlend * 30.0f;
    }
    const qlr::Matrix43& m = IGetMatrix();
    const qlr::Matrix33 tilt = qlr::Matrix33::FromAngles(0.0f, pitch, 0.0f, 1.0f);
    qlr::Matrix43 view(tilt * m.GetMatrix33(), CoordToParent(offset));
    if (IsAIDriven())
        view = ApplyViewCorrection(view);
    return view;
}

qlr::Matrix43 Rizir::GetCameraMatrix(float dt)
{
    const View view = SelectView(dt);
    const EntityStyleInfo* style = GetStyleInfo();
    const CEntityTemplate* entity = style ? style->entity : nullptr;
    if (view == View::Cargo)
        return ComputeView(entity ? entity->CameraCockpitRef : nullptr, true, dt);
    if (view == View::Basic)
        return ComputeView(entity ? entity->CameraWeaponRef : nullptr, false, dt);
    const CCameraTemplate* row = GetCameraDefinition();
    return row ? GetViewMatrix(*row, IGetMatrix()) : IGetMatrix();
}

} // namespace game
