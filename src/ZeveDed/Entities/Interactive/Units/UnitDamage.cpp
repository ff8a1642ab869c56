// The unit's own damage sources and its death: collision damage by
// direction and impact strength, the crash reaction, falls, the damage
// particle's reaction to health changes, and the steps by which a unit dies
// and becomes a wreck.
#include "ZeveDed/Entities/Interactive/Units/Unit.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "ZeveDed/Entities/Interactive/MapTelemetry.h"
#include "ZeveDed/Entities/Interactive/Units/UnitCall.h"
#include "ZeveDed/Entities/Interactive/Units/UnitServices.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/EntityMarker.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/TemplateAccess.h"
#include "datalib/generated/TemplateRecords.h"
#include "physicsapi/qlr_physics.h"
#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundsetref.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitymanager.h"

namespace game {

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float DegToRad = Pi / 180.0f;

bool Usable(const void* row, int id)
{
    return row && id != -1;
}

// One warning per template row whose divisor cannot divide (a row is its
// store's serial with its ID).
void WarnRow(int row, const char* what, unsigned& count)
{
    static std::set<std::pair<unsigned, int>> warned;
    if (!warned.insert({DataTemplateStore::GetInstanceSerial(), row}).second)
        return;
    ++count;
    qlr::LogSeamF(1, "!!! Collision row: %s cannot divide; its share is 0", what);
}

// The weight of a direction inside a cone of half angle h (radians): 1 on
// the axis, 0 at the cone's edge.
float ConeWeight(float c, float h)
{
    const float edge = std::cos(h);
    return (std::clamp(c, edge, 1.0f) - edge) / (1.0f - edge);
}

const CCollisionTemplate* CollisionRow(const EntityStyleInfo* style)
{
    const CCollisionTemplate* row = style && style->row ? style->row->CollisionRef : nullptr;
    return Usable(row, row ? row->ID : -1) ? row : nullptr;
}

const CEntityLandTemplate* LandRow(const EntityStyleInfo* style)
{
    const CEntityLandTemplate* row = style && style->entity ? style->entity->LandRef : nullptr;
    return Usable(row, row ? row->ID : -1) ? row : nullptr;
}

int RowId(const void* ref, int id)
{
    return ref && id != -1 ? id : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Collision damage and crashes

float Unit::TakeCollision(const Contact& contact, float bonus)
{
    const CCollisionTemplate* row = CollisionRow(GetStyleInfo());
    if (contact.otherIsCharacter || !row)
        return 0.0f;
    if (contact.otherMass > 0.0f && contact.otherMass < row->WeightToIgnore)
        return 0.0f;
    const float strength = (contact.velocityBefore - contact.velocityAfter).Length();
    if (!std::isfinite(strength) || !std::isfinite(bonus))
        return 0.0f;
    float damage = 0.0f;
    const EntityBasic* record = GetOwner();
    if (row->ContactKillOutOfFuel && record && record->GetFuel() <= 0.0f)
        damage = 1.0f;
    else if (strength < row->StrengthMin && bonus <= 0.0f)
        return 0.0f;

    // The contact's direction from the impact centre, in the unit's frame.
    qlr::Vector3 p = CoordToLocal(contact.point) - qlr::Vector3(0.0f, 0.0f, row->ZOffset);
    const float length = p.Length();
    p = length > 0.0f && std::isfinite(length) ? p * (1.0f / length) : qlr::Vector3(0.0f, 0.0f, 0.0f);
    float front = 0.0f, rear = 0.0f, top = 0.0f, bottom = 0.0f, side = 0.0f;
    const float down = -p.z;
    if (down > std::cos(row->ABottom * 0.5f * DegToRad))
        bottom = ConeWeight(down, row->ABottom * 0.5f * DegToRad);
    else if (p.z > std::cos(row->ATop * 0.5f * DegToRad))
        top = ConeWeight(p.z, row->ATop * 0.5f * DegToRad);
    const float rearHalf = row->ARear * 0.5f;
    if (p.x > std::cos(row->AFront * 0.5f * DegToRad)) {
        front = ConeWeight(p.x, row->AFront * 0.5f * DegToRad);
    } else if (-p.x > std::cos(rearHalf * DegToRad)) {
        // The angle off the rear axis in degrees, as a share of the rear
        // cone's half angle.
        if (rearHalf > 0.0f && std::isfinite(rearHalf)) {
            const float a = std::acos(std::clamp(-p.x, -1.0f, 1.0f)) / DegToRad;
            rear = std::clamp(a, 0.0f, rearHalf) / rearHalf;
        } else {
            WarnRow(row->ID, "the rear cone's half angle", s_rowWarnings);
        }
    }
    const float sideHalf = (row->AFront + row->ARear) * 0.5f * DegToRad;
    if (std::fabs(p.y) > std::cos(sideHalf))
        side = ConeWeight(std::fabs(p.y), sideHalf);
    const float sum = front + rear + top + bottom + side;
    if (sum > 0.0f) {
        front /= sum;
        rear /= sum;
        top /= sum;
        bottom /= sum;
        side /= sum;
    }
    const float weighted =
        front * row->DFront + rear * row->DRear + top * row->DTop + bottom * row->DBottom + side * row->DSide;

    const float range = row->StrengthMax - row->StrengthMin;
    float share = 0.0f;
    if (range > 0.0f && std::isfinite(range))
        share = (std::clamp(strength, row->StrengthMin, row->StrengthMax) - row->StrengthMin) / range;
    else
        WarnRow(row->ID, "StrengthMax - StrengthMin", s_rowWarnings);
    damage = std::min(damage + share * weighted + bonus, 1.0f);
    if (!(damage > 0.0f))
        return 0.0f;
    const float shakeAmount = row->StrengthMax > 0.0f && std::isfinite(row->StrengthMax)
                                  ? std::clamp(3.0f * strength, 0.0f, row->StrengthMax) / row->StrengthMax
                                  : 0.0f;
    const qlr::Vector3 point = contact.point;
    // The hit runs from the queue under the unit: deleting the unit first
    // withdraws it.
    PostUnitCall(new UnitCall("Collision hit", this, [damage, shakeAmount, point](Unit& unit) {
        unit.ApplyCollisionHit(damage, shakeAmount, point);
    }));
    return damage;
}

void Unit::ApplyCollisionHit(float damage, float shakeAmount, const qlr::Vector3& point)
{
    if (damage > 0.0f) {
        HitRecord hit;
        hit.attacker = this;
        hit.point = point;
        hit.damage = std::min(damage, 1.0f) * GetAbsHealth();
        TakeHit(hit, 1.0f);
    }
    if (shakeAmount != 0.0f)
        OnImpactShake(1.0f - shakeAmount);
}

qlr::Entity* Unit::MakeSparkEntity()
{
    qlr::EntityManager* manager = qlr::g_pEntityManager;
    qlr::Entity* spark = manager && GetWorld() ? manager->CreateEntity(GetWorld(), nullptr, qlr::CStr("ParticleEffect"))
                                               : nullptr;
    if (spark)
        AddChild(spark, 0);
    return spark;
}

void Unit::ReleaseSparkEntity(qlr::Entity* spark)
{
    if (auto* entity = dynamic_cast<GameEntity*>(spark))
        entity->Destroy();
}

void Unit::OnCrash(const Contact& contact)
{
    const CCollisionTemplate* row = CollisionRow(GetStyleInfo());
    if (!row || (contact.otherMass > 0.0f && contact.otherMass < row->WeightToIgnore))
        return;
    float n = std::fabs(contact.normalBefore - contact.normalAfter);
    qlr::Vector3 t = contact.tangentBefore - contact.tangentAfter;
    if (!std::isfinite(n) || n < row->SoundStrengthMin)
        return;
    n = std::clamp(n, row->SoundStrengthMin, std::max(row->SoundStrengthMin, row->SoundStrengthHeavy));
    t = qlr::Vector3(std::clamp(t.x, -10.0f, 10.0f), std::clamp(t.y, -10.0f, 10.0f), std::clamp(t.z, -10.0f, 10.0f));
    if (t.Length() > 1.0f) {
        if (!m_crashSpark)
            m_crashSpark = MakeSparkEntity();
        if (m_crashSpark) {
            m_crashSpark->SetOrigin(contact.point);
            m_crashSparkTime = 0.5f;
        }
    }
    PlayImpactSound(n >= row->SoundStrengthHeavy ? 5 : 4, 1.0f);
    if (!contact.treeModel.empty()) {
        const DataTemplateStore* store = DataTemplateStore::GetInstance();
        const CTreesTemplateList* trees = store ? store->GetTreesList() : nullptr;
        if (const CTreesTemplate* tree = trees ? FindTreeByModelName(*trees, contact.treeModel) : nullptr) {
            const qlr::Vector3 local(tree->X * 32.0f, tree->Y * 32.0f, tree->Z * 32.0f);
            UnitServices::Get().PlayImpactEffect(RowId(tree->ContactLightRef, tree->ContactLight), 0,
                                                 contact.otherMatrix.TransformPoint(local));
        }
    }
    m_crashCooldown = row->IntervalLimit;
}

bool Unit::PlaySetSound(const char* name)
{
    qlr::XSoundset* set = GetStyleSoundSet();
    const qlr::XSoundSetRef* sound = set ? set->GetSound(qlr::CStr(name)) : nullptr;
    if (!sound || !sound->IsSet())
        return false;
    PlaySound(sound->GetShaderName().cstr());
    return true;
}

void Unit::PlayImpactSound(int kind, float)
{
    static const char* const names[] = {"lowfall", "highfall", "waterfall", "crash", "bigcrash"};
    if (kind < 1 || kind > 5)
        return;
    PlaySetSound(names[kind - 1]);
}

// ---------------------------------------------------------------------------
// Falls

bool Unit::UpdateFall()
{
    const EntityStyleInfo* style = GetStyleInfo();
    const CEntityLandTemplate* land = LandRow(style);
    if (!land)
        return true;
    if (qlr::PhysicsController* body = GetPhysics(); body && !body->IsActive())
        return true;
    const float z = GetOrigin().z;
    qlr::Vector3 start = GetOrigin();
    if (GetVObject())
        start.z += GetBBox().min.z;
    float height = land->DeathFall;
    m_surfaceType = NoSurface;
    InteractiveSession* session = InteractiveSession::Get();
    InteractiveSession::GroundHit hit;
    qlr::Vector3 ground = start - qlr::Vector3(0.0f, 0.0f, land->DeathFall);
    if (session && land->DeathFall > 0.0f &&
        session->TraceGround(start, start - qlr::Vector3(0.0f, 0.0f, land->DeathFall), this, false, hit)) {
        height = land->DeathFall * hit.fraction;
        m_surfaceType = hit.surface;
        ground = hit.point;
    }
    bool landed = false;
    if (height > land->LowFall) {
        if (m_fallStartHeight == NotFalling)
            m_fallStartHeight = z;
    } else if (m_fallStartHeight != NotFalling) {
        const float fall = m_fallStartHeight - z;
        if (fall < 0.0f) {
            // It climbed: the fall starts again from here.
            m_fallStartHeight = z;
            return false;
        }
        landed = true;
        const bool water = m_surfaceType == 5 || z < 0.0f;
        if (fall > land->LowFall) {
            int particle = RowId(land->ParticleDustRef, land->ParticleDust);
            int decal = 0;
            int kind = 1;
            if (water) {
                particle = RowId(land->ParticleWaterRef, land->ParticleWater);
                decal = RowId(land->WaterDecalRef, land->WaterDecal);
                kind = 3;
            } else if (m_surfaceType == 15) {
                particle = RowId(land->ParticleSnowRef, land->ParticleSnow);
            }
            UnitServices::Get().PlayImpactEffect(particle, decal, ground);
            if (fall > land->HighFall) {
                kind = 2;
                if (land->LowShakeRef && land->LowShakeRef->ID != -1)
                    ApplyShake(land->LowShakeRef, 1.0f);
                const float maxHealth = style->maxHealthPlayer;
                const float span = land->DeathFall - land->HighFall;
                float amount = 2.0f * maxHealth;
                if (fall < land->DeathFall)
                    amount = span > 0.0f ? (fall - land->HighFall) / span * maxHealth : 2.0f * maxHealth;
                HitRecord damage;
                damage.damage = amount;
                damage.point = ground;
                damage.flags = 0x2;
                TakeHit(damage, 1.0f);
                if (GetHealth() <= 0.0f)
                    return true;
            } else if (land->HighShakeRef && land->HighShakeRef->ID != -1) {
                ApplyShake(land->HighShakeRef, 1.0f);
            }
            PlayImpactSound(kind, 1.0f);
        }
        const CVehicleTemplate* vehicle = style->row ? style->row->IDVehicleRef : nullptr;
        const CGroundVehicleTemplate* groundVehicle =
            vehicle && vehicle->ID != -1 ? vehicle->GroundVehicle_idRef : nullptr;
        if (water && Usable(groundVehicle, groundVehicle ? groundVehicle->ID : -1))
            OnWaterLanding();
        ResetFallTracking();
    }
    m_lastFallCheckHeight = z;
    return landed;
}

void Unit::OnHealthChanged(float, float now)
{
    if (!m_boneEffect || m_boneEffect->settingId != -1)
        return;
    DamageParticleAnchor& anchor = m_boneEffect->anchor;
    const bool burning = now < anchor.GetDefinition().fireThreshold && !IsInWater();
    const bool smoking = now < anchor.GetDefinition().smokeThreshold;
    if (burning || smoking)
        UpdateDamageParticle(anchor, burning, smoking);
}

// ---------------------------------------------------------------------------
// Death

void Unit::DestroyEntity()
{
    UnitServices::Get().MakeDestructionEffect(this, (m_stateBits & Intact) != 0, false);
    if (GetPhysics())
        DestroyPhysics();
    SetEventMask(0);
    InteractiveEntity::DestroyEntity();
}

void Unit::Kill()
{
    m_traits |= Wreck;
    if (MapTelemetry* telemetry = GetTelemetry())
        telemetry->SetEnabledState(false);
    if (EntityMarker* marker = GetRadarMarker())
        for (std::uint8_t flag : {EntityMarker::SIGHTED, EntityMarker::RADAR_ICON, EntityMarker::IN_RANGE})
            marker->SetFlag(flag, false);
    if (EntityBasic* record = GetOwner(); record && InStorage()) {
        if ((m_stateBits & Intact) && IsPlayerControlled())
            UnitServices::Get().ShowDeathView(this);
        record->MarkDestroyed();
        ++record->m_destroyedNotices;
        record->SetFlags(RecordDestroyedCarrierUnit);
    }
    InteractiveEntity::Kill();
}

void Unit::OnDestroyed()
{
    const EntityStyleInfo* style = GetStyleInfo();
    const CEntityStyleTemplate* styleRow = style ? style->row : nullptr;
    m_wreckTime = styleRow ? styleRow->ExpireTime + styleRow->ExpireNoise : 0.0f;
    m_wreckHealth = 1.0f;
    qlr::PhysicsController* body = GetPhysics();
    qlr::Vector3 velocity = body ? body->GetVelocity() : qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 spin = body ? body->GetAngularVelocity() : qlr::Vector3(0.0f, 0.0f, 0.0f);
    SetFireTrigger(0.0f, false);
    SetAimItem(nullptr);
    EntityBasic* record = GetOwner();
    UnitOwner* owner = record ? record->GetPlayer() : nullptr;
    if (owner)
        owner->LoseUnit(this);
    SetHealth(0.0f);
    SendPositionToClients();
    OnUnitDestroyed();
    InteractiveSession* session = InteractiveSession::Get();
    if (session && !session->IsWorldTearingDown())
        session->RaiseCarrierUnitEvent(this, "destroy");
    if (EquipmentRack* rack = GetRack()) {
        for (Item* item : rack->GetItems())
            item->SetTrigger(false, false, true);
        rack->SetTrigger(0.0f);
    }
    if (owner && owner->IsLocalOwner()) {
        AnnounceSlot(24);
        if (IsPlayerControlled())
            UnitServices::Get().ShowUnitLost();
    }
    UnitServices::Get().MakeDestructionEffect(this, true, IsRagdoll());
    StopContactEffects();
    if (m_stateBits & Intact) {
        DropEquipment(false);
        const CComponentTemplate* model = style ? style->model : nullptr;
        if (model) {
            if (body) {
                velocity = body->GetVelocity();
                spin = body->GetAngularVelocity();
            }
            DestroyPhysics();
            // The wreck shows the model row's alternative object, when the
            // preloaded resources hold one.
            ShowPreloadedModel(model, true);
            CreatePhysics(1024);
            if (qlr::PhysicsController* wreck = GetPhysics()) {
                if (velocity == qlr::Vector3(0.0f, 0.0f, 0.0f)) {
                    // A wreck at rest still topples.
                    wreck->ApplyTorque(qlr::Vector3(0.0f, 10.0f * wreck->GetMass(), 0.0f));
                } else {
                    wreck->SetVelocity(velocity);
                    wreck->SetAngularVelocity(spin);
                }
            }
        }
    }
    if (UnitGroup* group = m_group.Get(); group && group->CountLivingMembers() < 1) {
        static ScriptEvent s_groupDestroyed("OnDestroyed");
        s_groupDestroyed.Raise(group->GetGroupEntity());
    }
    InteractiveEntity::OnDestroyed();
    DestroyAI();
}

} // namespace game
