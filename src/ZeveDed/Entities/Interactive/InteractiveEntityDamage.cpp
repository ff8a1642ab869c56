// The interactive entity's damage: health in the storage record, hits with
// their shield, zones, repair system and "damaged" threshold, destruction
// and the expiring wreck, the hit zones, the damage particles, the shield's
// values and events, and the combat ratings of the items.
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"

#include "ZeveDed/Entities/FightTally.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/FightTally.h"
#include "ZeveDed/Entities/Interactive/DamageParticleAnchor.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "ZeveDed/Entities/Interactive/RepairBook.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/Items/Shield.h"
#include "ZeveDed/Impacts/SurfaceTable.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_callqueue.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateLists.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "models/qlr_skeleton.h"
#include "script/qlr_scriptclass.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

// The difficulty constants that scale the damage taken by the entities of
// other owners and by the local player's.
constexpr int OthersDamageScale = 4370;
constexpr int LocalDamageScale = 4371;
constexpr float DamagedThreshold = 0.25f;
// The unit state a "damaged" crossing reports.
constexpr int DamagedState = 39;
// Engine flags Kill clears: visible-in-game and active bits.
constexpr qlr::uint KilledFlags = 0xa0;

// A member operation of the entity run later from the game's queue.
class EntityCall : public qlr::ActionBase {
public:
    EntityCall(InteractiveEntity* entity, void (InteractiveEntity::*call)()) : m_entity(entity), m_call(call) {}
    void Call() override { (m_entity->*m_call)(); }

private:
    InteractiveEntity* m_entity;
    void (InteractiveEntity::*m_call)();
};

bool IsEditMode(const qlr::Entity* entity)
{
    const qlr::BaseWorld* world = entity->GetWorld();
    return world && world->IsEditMode();
}

bool LocalOwner(const EntityBasic* record)
{
    return record && record->GetPlayer() && record->GetPlayer()->IsLocalOwner();
}

} // namespace

bool InteractiveEntity::PostDeferred(void (InteractiveEntity::*call)(), const char* what, bool exclusive)
{
    GameSession* game = GetGame();
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (!queue) {
        qlr::LogSeamF(3, "!!! %s of %s: no game runs deferred calls", what, GetSourceName().cstr());
        return false;
    }
    return queue->AddCall(new EntityCall(this, call), this, exclusive);
}

// ---------------------------------------------------------------------------
// Health

float InteractiveEntity::GetAbsHealth()
{
    if (!m_style)
        return 0.0f;
    const float base = LocalOwner(m_owner) ? m_style->maxHealthPlayer : m_style->maxHealthBase;
    return base + GetHealthBonus();
}

float InteractiveEntity::GetHealth()
{
    return m_owner ? m_owner->GetHealth() : 0.0f;
}

void InteractiveEntity::SetHealth(float health)
{
    if (!std::isfinite(health) || !m_owner)
        return;
    const float before = m_owner->GetHealth();
    m_owner->SetHealth(health);
    if (m_owner->GetHealth() > before)
        OnRepaired(m_owner->GetSlot() != 0);
    if (m_ai)
        m_ai->SetHealth(m_owner->GetHealth());
}

void InteractiveEntity::Heal(float amount)
{
    SetHealth(std::fmin(GetHealth() + amount, 1.0f));
}

int InteractiveEntity::Damage(float amount, GameEntity*)
{
    if (IsEditMode(this))
        return 0;
    const float before = GetHealth();
    SetHealth(std::fmax(before - amount, 0.0f));
    const float now = GetHealth();
    const bool dead = m_ai ? m_ai->IsDead() : now <= 0.0f;
    if (dead) {
        Kill();
        return 1;
    }
    if (now > 0.0f)
        OnHurt(before, now);
    return 0;
}

bool InteractiveEntity::ApplyDamage(float amount, const qlr::Vector3&, float)
{
    if (IsEditMode(this))
        return false;
    if (m_wreckTime > 0.0f)
        return true;
    const float before = GetHealth();
    SetHealth(std::fmax(before - amount, 0.0f));
    const float now = GetHealth();
    const bool dead = m_ai ? m_ai->IsDead() : now <= 0.0f;
    if (dead) {
        OnKilled(amount);
        Kill();
        return true;
    }
    if (now > 0.0f)
        OnHurt(before, now);
    return false;
}

// ---------------------------------------------------------------------------
// Hits

void InteractiveEntity::TakeHit(const HitRecord& hit, float effectiveness)
{
    const float maxHealth = GetAbsHealth();
    if (!(maxHealth > 0.0f))
        return;
    // An expiring wreck only loses what is left of it.
    if (m_wreckTime > 0.0f) {
        if (GetWreckRecord())
            m_wreckHealth = std::fmax(m_wreckHealth - effectiveness * hit.damage / maxHealth, 0.0f);
        return;
    }
    InteractiveSession* session = InteractiveSession::Get();
    qlr::Instance* owner = GetPlayer();
    const bool local = LocalOwner(m_owner);
    if (local && session && session->GetLocalCurrentUnit() == this && !hit.IsRepairHit()) {
        float angle = std::atan2(hit.vector.y, -hit.vector.x) * (180.0f / 3.14159265358979f) + 90.0f;
        angle = std::fmod(angle, 360.0f);
        if (angle < 0.0f)
            angle += 360.0f;
        session->ShowDamageDirection(angle, 1.0f);
    }
    if (!owner || !m_owner || m_owner->GetHealth() == 0.0f)
        return;

    qlr::Instance* attackerOwner = hit.attacker ? hit.attacker->GetPlayer() : nullptr;
    const float healthBefore = GetHealth();
    const float scale = GetGameConstants().Get(local ? LocalDamageScale : OthersDamageScale, 1.0f);
    float dmg = scale * hit.damage * effectiveness / maxHealth;
    if (hit.attacker && session && hit.attacker == session->GetControlledEntity())
        dmg = scale * hit.damage * 100.0f / maxHealth;

    // A live shield takes the hit whole.
    if (Shield* shield = GetShield(); shield && shield->GetHealth() > 0.0f) {
        HitInfo onShield(hit.damage, false);
        onShield.attacker = hit.attacker;
        onShield.position = hit.point;
        onShield.direction = hit.vector;
        shield->AbsorbHit(onShield, effectiveness, hit.damage);
        return;
    }
    UnitOwner* side = m_owner->GetPlayer();
    if (IsDead() || (m_traits & Invincible) || (side && side->IsDamageImmune()))
        return;

    EntityAI* attackerAI = nullptr;
    if (auto* attacker = dynamic_cast<InteractiveEntity*>(hit.attacker); attacker && attacker->IsUnit())
        attackerAI = attacker->GetAI();

    if (hit.IsRepairHit() && dmg > 0.0f) {
        Heal(dmg);
        return;
    }
    RepairBook* repairs = GetRepairBook();
    if (repairs && !m_ai && dmg > 0.0f) {
        // A repair system books the hit whether or not an AI object
        // knows the entity's zones.
        repairs->TakePartDamage(this, scale * hit.damage, hit, -1);
        dmg = 0.0f;
    }
    if (m_ai && dmg > 0.0f) {
        const int zone = m_ai->FindZone(CoordToLocal(hit.point));
        const bool partZone = zone >= 0 && zone != m_ai->GetDefaultZone() && !IsBuilding();
        if (repairs) {
            repairs->TakePartDamage(this, scale * hit.damage, hit, zone);
            dmg = 0.0f;
        } else if (partZone) {
            // Without a repair system a part zone keeps the damage itself.
            m_ai->BookZoneDamage(zone, dmg);
            dmg = 0.0f;
        }
        // Elsewhere the damage goes to the entity's health, which the AI
        // object mirrors; the AI's damage entry below records the attacker.
    }

    bool kill = dmg > 0.0f;
    if (!(m_traits & Wreck) && repairs && repairs->GetIntegrity() <= 0.0f) {
        dmg = 1.0f;
        kill = true;
    }
    if (kill) {
        const float bypass = hit.Bypasses() ? hit.damage : 0.0f;
        const bool killed = ApplyDamage(dmg, hit.vector, bypass);
        ReportHit(hit.attacker, dmg * maxHealth, healthBefore, killed);
        // The AI's damage entry, once the damage is applied.
        if (m_ai)
            m_ai->ReportDamage(dmg * maxHealth, attackerAI);
        if (killed && side)
            side->NoteEntityLost(this);
        if (killed && attackerOwner && session) {
            if (UnitOwner* killer = session->FindPlayerByObject(attackerOwner))
                killer->CreditKill(side, this);
        }
    }

    if (m_owner) {
        const float health = GetHealth();
        if (health > 0.0f && health <= DamagedThreshold && DamagedThreshold < healthBefore) {
            OnUnitState(DamagedState);
            if (InStorage() && session)
                session->RaiseCarrierUnitEvent(this, "damaged");
        }
    }

    if ((m_traits & Wreck) && hit.attacker && session) {
        UnitOwner* controlled = session->GetControlledOwner();
        UnitOwner* attackerSide = attackerOwner ? session->FindPlayerByObject(attackerOwner) : nullptr;
        if (controlled && attackerSide == controlled && side != controlled &&
            dynamic_cast<InteractiveEntity*>(hit.attacker))
            session->ReportWreckHit(this, hit.attacker, (hit.flags & HitRecord::AchievementBit) != 0);
    }
}

void InteractiveEntity::ReportHit(const GameEntity* attacker, float hitPoints, float healthBefore, bool killed)
{
    const char* by = attacker ? attacker->GetName() : nullptr;
    if (!by || !*by)
        by = attacker ? "an unnamed entity" : "none";
    const char* name = GetName();
    if (!name || !*name)
        name = "an unnamed entity";
    qlr::LogSeamF(0, "Hit %s: %.2f from %s, health %.2f to %.2f", name, double(hitPoints), by, double(healthBefore),
                  double(GetHealth()));
    FightTally& tally = FightTally::Current();
    tally.CountHit(hitPoints);
    if (!killed)
        return;
    qlr::LogSeamF(0, "Killed %s by %s", name, by);
    tally.CountKill();
}

void InteractiveEntity::Hurt(const HitInfo& hit, float factor)
{
    HitRecord record;
    record.attacker = hit.attacker;
    record.point = hit.position;
    record.vector = hit.direction;
    record.damage = hit.damage;
    record.player = hit.ownerPlayer;
    record.boneIndex = hit.slot;
    record.impulseDirection = hit.direction;
    if (hit.flags & HitInfo::FLAG_OWNER)
        record.flags |= HitRecord::AchievementBit;
    // Nothing that is no number reaches the health.
    if (!std::isfinite(record.damage) || !std::isfinite(factor))
        return;
    TakeHit(record, factor);
}

bool InteractiveEntity::MoveHitOntoShield(HitInfo& hit)
{
    Shield* shield = GetShield();
    if (!shield || !(shield->GetHealth() > 0.0f))
        return false;
    shield->MoveHitOntoBubble(hit);
    return true;
}

bool InteractiveEntity::GetAimItemPosition(const qlr::Vector3& center, qlr::Vector3& position)
{
    const int item = m_ai ? m_ai->FindBestUsableItem(center) : -1;
    if (item < 0)
        return false;
    position = m_ai->m_items[std::size_t(item)].position;
    return true;
}

// ---------------------------------------------------------------------------
// Destruction and the wreck

void InteractiveEntity::Kill()
{
    ClearFlags(KilledFlags);
    PostDeferred(&InteractiveEntity::OnDestroyed, "Destruction", true);
}

void InteractiveEntity::OnDestroyed()
{
    static ScriptEvent onDestroyed("OnDestroyed");
    InteractiveSession* session = InteractiveSession::Get();
    if (session && session->IsSkyDark())
        SetLights(false);
    ReleaseDockLink();
    if (session && session->GetLocalCurrentUnit() == this)
        session->OnCurrentUnitDestroyed(this);
    onDestroyed.Raise(this);
}

void InteractiveEntity::TickWreck(float timeSlice)
{
    const float slice = std::isfinite(timeSlice) && timeSlice > 0.0f ? timeSlice : 0.0f;
    m_wreckTime = std::fmax(m_wreckTime - slice, 0.0f);
    if (m_wreckTime == 0.0f || m_wreckHealth == 0.0f)
        PostRemovalOnce("Wreck removal");
}

bool InteractiveEntity::PostRemovalOnce(const char* what)
{
    // A call for a key that another exclusive call holds is dropped by the
    // queue: only a call that was taken counts as posted.
    if (!m_removalPosted)
        m_removalPosted = PostDeferred(&InteractiveEntity::DestroyEntity, what, true);
    return m_removalPosted;
}

void InteractiveEntity::InitHitZones()
{
    if (!m_ai)
        return;
    m_ai->ClearZones();
    const float size = m_style && m_style->row ? m_style->row->SizeCammo : 0.0f;
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    const qlr::MeshObject* mesh = instance ? instance->GetMeshObject() : nullptr;
    if (mesh) {
        const qlr::Skeleton& skeleton = mesh->GetSkeleton();
        const qlr::uint nodes = std::min(skeleton.GetNumNodes(), instance->GetNumNodes());
        for (qlr::uint node = 0; node < nodes; ++node) {
            const char* name = skeleton.GetNodeName(node).cstr();
            if (!name || !std::strstr(name, "hitzone"))
                continue;
            EntityAI::HitZone zone;
            zone.point = instance->GetNodeTransform(node).m[3];
            zone.name = name;
            m_ai->AddZone(zone);
        }
    }
    if (m_ai->GetZoneCount() == 0) {
        // The centre is told in the world: the zone stands in the entity's
        // frame.
        EntityAI::HitZone zone;
        zone.point = CoordToLocal(GetCenter());
        m_ai->AddZone(zone);
    }
    m_ai->m_size = size;
}

// ---------------------------------------------------------------------------
// Damage particles

void InteractiveEntity::CreateDamageParticleAnchors(std::vector<std::unique_ptr<DamageParticleAnchor>>& anchors)
{
    DamageParticleServices* services = GetDamageParticleServices();
    const int type = m_style && m_style->entity ? m_style->entity->ID : -1;
    if (!services || type == -1)
        return;
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    const qlr::MeshObject* mesh = instance ? instance->GetMeshObject() : nullptr;
    const qlr::uint nodes = mesh ? std::min(mesh->GetSkeleton().GetNumNodes(), instance->GetNumNodes()) : 0;
    for (const DamageParticleDefinition& definition : services->GetDefinitions(type)) {
        // Without a matching node the anchor stays at the entity's origin.
        std::uint32_t node = DamageParticleAnchor::NoIndex;
        std::uint32_t bone = DamageParticleAnchor::NoIndex;
        if (mesh)
            FindSkeletonNode(mesh->GetSkeleton(), nodes, definition.bone, node, bone);
        anchors.push_back(std::make_unique<DamageParticleAnchor>(definition, bone, node));
    }
}

bool InteractiveEntity::FindSkeletonNode(const qlr::Skeleton& skeleton, qlr::uint nodeLimit, const std::string& part,
                                         std::uint32_t& node, std::uint32_t& bone)
{
    if (part.empty())
        return false;
    const qlr::uint nodes = std::min(nodeLimit, skeleton.GetNumNodes());
    for (qlr::uint i = 0; i < nodes; ++i) {
        const char* name = skeleton.GetNodeName(i).cstr();
        if (!name || !std::strstr(name, part.c_str()))
            continue;
        node = std::uint32_t(i);
        bone = qlr::g_pAnimationSystem ? std::uint32_t(qlr::g_pAnimationSystem->GetBoneExternIndex(qlr::CStr(name)))
                                       : DamageParticleAnchor::NoIndex;
        return true;
    }
    return false;
}

void InteractiveEntity::UpdateDamageParticle(DamageParticleAnchor& anchor, bool burning, bool smoking)
{
    DamageParticleServices* services = GetDamageParticleServices();
    if (!services)
        return;
    const DamageParticleDefinition& definition = anchor.GetDefinition();
    bool isFire = false;
    bool isSmoke = false;
    if (qlr::Entity* particle = anchor.GetParticle()) {
        const unsigned kind = services->GetKind(particle);
        isFire = (kind & DamageParticleServices::KindFire) != 0;
        isSmoke = (kind & DamageParticleServices::KindSmoke) != 0;
        if (!isFire && !isSmoke) {
            qlr::LogSeamF(3, "!!! Damage particle \"%s\" has to be set either Fire or Smoke",
                          definition.name.c_str());
            isFire = true;
        }
    }
    // Smoke first, then fire as the health falls further: a fire takes the
    // place of a smoke that plays, and a particle of the kind asked plays
    // on as it is.
    int spawn = -1;
    if (burning && definition.fireParticle != -1) {
        if (isFire)
            return;
        if (isSmoke)
            anchor.Stop();
        spawn = definition.fireParticle;
    } else if (smoking && !isFire && !burning && definition.smokeParticle != -1) {
        if (isSmoke)
            return;
        spawn = definition.smokeParticle;
    }
    if (spawn == -1)
        return;
    // The particle stands at the anchor's node, or at the entity's origin.
    qlr::Matrix43 local(true);
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    if (instance && anchor.GetNodeIndex() < instance->GetNumNodes())
        local = instance->GetNodeTransform(anchor.GetNodeIndex());
    const qlr::Class* cls = GetClass();
    const bool onVehicle = cls && cls->IsInherited("GroundVehicle");
    qlr::Entity* particle = services->Spawn(this, spawn, local, onVehicle);
    if (!particle)
        return;
    if (services->IsAttached(particle)) {
        services->StartEmitter(particle, static_cast<unsigned>(RandomValue()), DamageParticleServices::EmitterAttached);
        anchor.SetParticle(particle);
    } else {
        services->Finish(particle);
    }
}

// ---------------------------------------------------------------------------
// The shield

Shield* InteractiveEntity::GetShield() const
{
    return m_rack ? dynamic_cast<Shield*>(m_rack->m_shield) : nullptr;
}

void InteractiveEntity::SetShieldHealth(float value)
{
    // The charge, never below 0: at 0 or less the shield goes down.
    if (Shield* shield = GetShield(); shield && !std::isnan(value))
        shield->SetHealth(value > 0.0f ? value : 0.0f);
}

void InteractiveEntity::SetShieldShutdownTime(float seconds)
{
    if (Shield* shield = GetShield())
        shield->SetShutdownTime(seconds);
}

void InteractiveEntity::SetShieldRechargeTime(float seconds)
{
    if (Shield* shield = GetShield())
        shield->SetRechargeRate(seconds > 0.0f ? 1.0f / seconds : 0.0f);
}

void InteractiveEntity::SetShieldRechargeCount(float value)
{
    if (Shield* shield = GetShield())
        shield->SetRechargeCount(std::isfinite(value) ? int(value) : 0);
}

void InteractiveEntity::SetShieldEventIdle(float seconds)
{
    if (Shield* shield = GetShield())
        shield->SetEventIdle(seconds);
}

void InteractiveEntity::OnShieldHurt(float a, float b)
{
    static ScriptEvent onShieldHurt("OnShieldHurt");
    onShieldHurt.Raise(this, double(a), double(b));
    InteractiveSession* session = InteractiveSession::Get();
    GameSession* game = GetGame();
    if (session && game && session->GetLocalCurrentUnit() == this)
        game->OnGameEvent("unit_shield_hurt");
}

void InteractiveEntity::OnShieldDown(float value)
{
    static ScriptEvent onShieldDown("OnShieldDown");
    onShieldDown.Raise(this, double(value));
    InteractiveSession* session = InteractiveSession::Get();
    GameSession* game = GetGame();
    if (session && game && session->GetLocalCurrentUnit() == this)
        game->OnGameEvent("unit_shield_down");
}

void InteractiveEntity::OnShieldRegenerated()
{
    static ScriptEvent onShieldRegenerated("OnShieldRegenerated");
    onShieldRegenerated.Raise(this);
}

// ---------------------------------------------------------------------------
// Combat ratings

float InteractiveEntity::GetDefense() const
{
    const Item* armour = nullptr;
    if (m_rack)
        for (const Item* item : m_rack->GetItems())
            if (EquipmentRack::TypeOf(item) == EquipmentRack::ArmourType && item->GetTemplateId() == m_armour)
                armour = item;
    const CItemDataTemplate* data = EquipmentRack::DataOf(armour);
    return data ? data->FDefense : 0.0f;
}

namespace {

// The first positive attack value of the data row and its kind (0 air,
// 1 armour, 2 light); -1 when none is.
int AttackOf(const CItemDataTemplate& data, float& value)
{
    const float values[3] = {data.FAttackAA, data.FAttackAT, data.FAttackAL};
    for (int kind = 0; kind < 3; ++kind)
        if (values[kind] > 0.0f) {
            value = values[kind];
            return kind;
        }
    value = 0.0f;
    return -1;
}

// Items that report themselves active count only with ammunition.
bool Counts(Item& item)
{
    return EquipmentRack::DataOf(&item) && (!EquipmentRack::IsActive(&item) || item.GetAmmo() > 0);
}

} // namespace

int InteractiveEntity::GetAttackPower() const
{
    if (!m_rack)
        return 0;
    float sum = 0.0f;
    int count = 0;
    for (Item* item : m_rack->GetItems()) {
        const CItemDataTemplate* data = EquipmentRack::DataOf(item);
        if (!EquipmentRack::IsActive(item) || item->GetAmmo() <= 0 || !data)
            continue;
        float value = 0.0f;
        AttackOf(*data, value);
        sum += value;
        ++count;
    }
    return count ? int(sum / float(count)) : 0;
}

int InteractiveEntity::GetAttackType() const
{
    if (!m_rack)
        return -1;
    int type = -1;
    bool first = true;
    for (Item* item : m_rack->GetItems()) {
        if (!Counts(*item))
            continue;
        float value = 0.0f;
        const int kind = AttackOf(*EquipmentRack::DataOf(item), value);
        if (first) {
            type = kind;
            first = false;
        } else if (kind != type) {
            return 2;
        }
    }
    return type < 0 ? -1 : type;
}

float InteractiveEntity::GetSupportUtility() const
{
    float best = 0.0f;
    if (m_rack)
        for (const Item* item : m_rack->GetItems())
            if (const CItemDataTemplate* data = EquipmentRack::DataOf(item); data && data->FSupport > best)
                best = data->FSupport;
    return best;
}

bool InteractiveEntity::IsRepairRayReceiever() const
{
    return m_style && m_style->row && m_style->row->IsRayReceiver;
}

void InteractiveEntity::OnCustomCameraShake(const char* name, float strength)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CShakeTemplateList* shakes = store ? store->GetShakeList() : nullptr;
    if (!shakes || !name)
        return;
    const CShakeTemplate* row = nullptr;
    for (const CShakeTemplate* shake : shakes->GetRecords())
        if (shake && shake->Name == name) {
            row = shake;
            break;
        }
    InteractiveSession* session = InteractiveSession::Get();
    auto* unit = dynamic_cast<InteractiveEntity*>(session ? session->GetLocalCurrentUnit() : nullptr);
    if (row && unit)
        unit->ApplyShake(row, strength);
}

} // namespace game
