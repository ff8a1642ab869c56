#include "ZeveDed/Entities/Items/Shield.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Items/ItemHolder.h"
#include "ZeveDed/Entities/Parts/PartObstacles.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateRecords.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptclass.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitysource.h"

namespace game {

namespace {

// The entity flags a shown shield sets and a hidden one clears.
constexpr qlr::uint SHIELD_SHOWN_FLAG = qlr::TFL_ACTIVE;
constexpr qlr::uint SHIELD_HIDDEN_CLEARED = qlr::TFL_ACTIVE | qlr::TFL_SOLID;
// The world's query flags: static and dynamic entities.
constexpr qlr::uint SHIELD_QUERY_FLAGS = 3;
// The turned bubble's offset above its parent.
constexpr float SHIELD_TURN_LIFT = 32.0f;
constexpr float SHIELD_DEGREES = 57.29577951308232f;

int ShieldStreamOffset(qlr::SerializeInputAdapter& in)
{
    return in.GetStream() ? in.GetStream()->GetCurrentPosition() : -1;
}

// The side that owns the entity: an item holder's own, else the player
// its script object names; null for none.
UnitOwner* ShieldOwnerOf(GameEntity& entity)
{
    if (auto* holder = dynamic_cast<ItemHolder*>(&entity))
        return holder->GetHolderOwner();
    InteractiveSession* session = InteractiveSession::Get();
    qlr::Instance* player = entity.GetPlayer();
    return session && player ? session->FindPlayerByObject(player) : nullptr;
}

bool IsShieldRocket(GameEntity& entity)
{
    const qlr::Class* cls = entity.GetClass();
    return cls && cls->IsInherited("ProjectileRocket");
}

// The squared distance of the point from the box; 0 inside.
float ShieldBoxDistanceSq(const qlr::AAB& box, const qlr::Vector3& point)
{
    float sum = 0.0f;
    const float p[3] = {point.x, point.y, point.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z};
    const float hi[3] = {box.max.x, box.max.y, box.max.z};
    for (int i = 0; i < 3; ++i) {
        const float d = p[i] < lo[i] ? lo[i] - p[i] : (p[i] > hi[i] ? p[i] - hi[i] : 0.0f);
        sum += d * d;
    }
    return sum;
}

// What the sphere query hands over, in an order that does not depend on
// how the world walks its tree: nearest first, then by id and serial.
class ShieldCandidates : public qlr::EntityIterator {
public:
    struct Entry {
        float distanceSq;
        qlr::uint id;
        unsigned serial;
        qlr::Entity* entity;
    };
    explicit ShieldCandidates(const qlr::Vector3& centre) : m_centre(centre) {}
    bool OnEntity(qlr::Entity* entity) override
    {
        m_entries.push_back(
            {qlr::Vector3::DistanceSq(entity->GetOrigin(), m_centre), entity->GetID(), entity->GetSerial(), entity});
        return true;
    }
    void Sort()
    {
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            if (a.distanceSq != b.distanceSq)
                return a.distanceSq < b.distanceSq;
            if (a.id != b.id)
                return a.id < b.id;
            return a.serial < b.serial;
        });
    }
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    qlr::Vector3 m_centre;
    std::vector<Entry> m_entries;
};

} // namespace

Shield::Shield(const qlr::Class* cls, const qlr::EntitySource* source) : Item(cls, source)
{
    ReadItemKey(source);
}

Shield::~Shield() = default;

// ---------------------------------------------------------------------------
// Set-up

void Shield::InitParentFromSource(const qlr::EntitySource* source)
{
    Item::InitParentFromSource(source);
    ReadItemKey(source);
}

void Shield::ReadItemKey(const qlr::EntitySource* source)
{
    if (!source)
        return;
    const int id = source->GetIntDef(qlr::CStr("item"), -1);
    if (id == -1)
        return;
    SetItem(id, true);
    SetEventMask(qlr::EV_FRAME);
    SetFlags(SHIELD_SHOWN_FLAG);
    SetEditorFlag(true);
}

void Shield::SetItem(int id, bool fill)
{
    Item::SetItem(id, fill);
    if (id != -1) {
        const CItemTemplate* row = GetItemTemplate();
        const CEquipmentTemplate* equipment = row ? row->EquipmentRef : nullptr;
        // A row without a real Equipment row leaves the shield without model
        // and with zero values.
        if (!equipment || IsDummyRecord(*equipment)) {
            m_equipment = nullptr;
            return;
        }
        m_equipment = equipment;
        // The Equipment row's model becomes the part's Component row, as a
        // saved part takes it back.
        if (equipment->ModelRef && !IsDummyRecord(*equipment->ModelRef))
            InitFromComponent(equipment->ModelRef->ID);
        else
            m_component = nullptr;
    }
    if (m_component && m_itemTemplate && m_itemTemplate->Visible)
        ShowComponentModel(m_component->ID, false);
    Update();
    if (!m_equipment)
        return;
    m_rechargeCount = m_equipment->RechargeCount;
    m_hitPoints = m_equipment->Health;
    m_health = m_rechargeCount > 0 ? 1.0f : 0.0f;
    // A row without recharge time recharges the shield at once (1 / 0 is
    // infinite); its first recharge step fills it.
    m_rechargeRate = m_equipment->RechargeTime > 0.0f ? 1.0f / m_equipment->RechargeTime
                                                       : std::numeric_limits<float>::infinity();
    m_shutdownTime = m_equipment->ShutdownTime;
    SetShieldFlag(SHIELD_DAMAGES_UNITS, m_equipment->DamageToUnits > 0.0f);
    m_radius = m_equipment->Radius;
    if (m_health <= 0.0f)
        OnShieldDown();
    else
        OnShieldUp();
}

bool Shield::ShowsOnHit() const
{
    return m_equipment && m_equipment->ShowOnHit;
}

// ---------------------------------------------------------------------------
// Up and down, shown and hidden

void Shield::SetEditorFlag(bool show)
{
    const bool shown = show && HasShieldFlag(SHIELD_UP) && HasShieldFlag(SHIELD_VISIBLE);
    GameEntity::SetVisible(shown);
    if (shown)
        SetFlags(SHIELD_SHOWN_FLAG);
    else
        ClearFlags(SHIELD_HIDDEN_CLEARED);
}

void Shield::SetHealth(float fraction)
{
    const float old = m_health;
    Item::SetHealth(fraction);
    if (std::isnan(fraction))
        return;
    if (m_health <= 0.0f)
        OnShieldDown();
    else if (old <= 0.0f)
        OnShieldUp();
}

void Shield::SetShieldHitPoints(float value)
{
    m_hitPoints = value;
    SetHealth(value > 0.0f ? 1.0f : 0.0f);
}

void Shield::OnShieldUp()
{
    SetShieldFlag(SHIELD_UP, true);
    if (!(m_health > 0.0f))
        return;
    if (m_itemTemplate && !ShowsOnHit())
        SetEditorFlag(true);
    RegisterWithAI();
}

void Shield::OnShieldDown()
{
    SetShieldFlag(SHIELD_UP, false);
    m_health = 0.0f;
    SetEditorFlag(false);
    UnregisterFromAI();
}

void Shield::SetOwner(GameEntity* owner)
{
    Item::SetOwner(owner);
    if (HasShieldFlag(SHIELD_UP) && m_health > 0.0f)
        RegisterWithAI();
}

void Shield::RegisterWithAI()
{
    GameEntity* holder = GetHolder();
    const qlr::VObject* model = GetVObject();
    if (!holder || !holder->IsBuilding() || !model)
        return;
    PartObstacles& ai = PartObstacles::Get();
    const qlr::AAB& bounds = model->GetBoundingBox();
    if (!m_bubbleObstacle)
        m_bubbleObstacle = ai.AddSphere(*this, GetOrigin(), (bounds.max.x - bounds.min.x) * 0.5f);
    if (m_bubbleObstacle)
        ai.Enable(*m_bubbleObstacle, true);
    if (!m_navBlocker)
        m_navBlocker = ai.AddBlocker(*this, GetBBox(), BLOCKER_FIRST, BLOCKER_SECOND);
    SetShieldFlag(SHIELD_REGISTERED, true);
}

void Shield::UnregisterFromAI()
{
    if (!HasShieldFlag(SHIELD_REGISTERED))
        return;
    PartObstacles& ai = PartObstacles::Get();
    if (m_bubbleObstacle)
        ai.Remove(*m_bubbleObstacle);
    if (m_navBlocker)
        ai.Remove(*m_navBlocker);
    ClearEventMask(qlr::EV_FRAME);
    m_bubbleObstacle.reset();
    m_navBlocker.reset();
    SetShieldFlag(SHIELD_REGISTERED, false);
}

void Shield::CleanUp()
{
    // The AI lets go of what it holds of the shield before the shield goes.
    UnregisterFromAI();
    Item::CleanUp();
}

// ---------------------------------------------------------------------------
// Hits

void Shield::Hurt(const HitInfo&, float) {}

void Shield::MoveHitOntoBubble(HitInfo& hit) const
{
    hit.position = GetOrigin() - hit.direction * m_radius;
    hit.surface = BUBBLE_SURFACE;
    hit.normal = qlr::Vector3(0.0f, 0.0f, 0.0f) - hit.direction;
}

void Shield::AbsorbHit(const HitInfo& hit, float, float damage)
{
    if (!std::isfinite(damage))
        return;
    const float old = m_health;
    if (m_hitPoints > 0.0f)
        m_health = std::max(m_health * m_hitPoints - damage, 0.0f) / m_hitPoints;
    else
        m_health = 0.0f;
    if (m_equipment && m_equipment->Adaptive)
        TurnToward(hit.position);
    // Every hit the holder hands over notifies.
    if (ShowsOnHit()) {
        m_flash = 0.0f;
        SetShieldFlag(SHIELD_VISIBLE, true);
    }
    ItemHolder* holder = GetItemHolder();
    qlr::LogSeamF(0, "Shield of %s: absorbed %.1f, charge %.2f to %.2f", HolderName(), double(damage), double(old),
                  double(m_health));
    if (m_health == 0.0f && m_shutdownTimer == 0.0f && m_rechargeCount > 0) {
        --m_rechargeCount;
        qlr::LogSeamF(0, "Shield of %s: down, %d recharges left", HolderName(), m_rechargeCount);
        if (holder)
            holder->OnShieldDown(static_cast<float>(m_rechargeCount));
    }
    if (holder && m_eventIdle <= 0.0f)
        holder->OnShieldHurt(old, m_health);
    if (damage > 0.0f)
        m_shutdownTimer = m_shutdownTime;
}

void Shield::TurnToward(const qlr::Vector3& point)
{
    SetOrigin(qlr::Vector3(0.0f, 0.0f, SHIELD_TURN_LIFT));
    qlr::Vector3 toward = point - GetOrigin();
    const float length = toward.Length();
    if (length > 0.0f)
        toward = toward * (1.0f / length);
    GameEntity* holder = GetHolder();
    const qlr::Vector3 local = holder ? holder->VectorToLocal(toward) : toward;
    const float sideSq = local.x * local.x + local.y * local.y;
    // Both in (-180, 180]; atan2 of the zero vector is 0.
    const float heading = std::atan2(local.y, local.x) * SHIELD_DEGREES;
    const float elevation = std::atan2(sideSq, local.z) * SHIELD_DEGREES;
    SetAngles(qlr::Vector3(elevation + 270.0f, heading, 0.0f));
}

// ---------------------------------------------------------------------------
// The frame

void Shield::EOnFrame(qlr::Entity*, int)
{
    Simulate(false);
}

const char* Shield::HolderName() const
{
    const GameEntity* holder = GetHolder();
    if (!holder)
        return "nobody";
    const char* name = holder->GetName();
    return name && *name ? name : "an unnamed holder";
}

void Shield::Simulate(bool)
{
    if (!HasShieldFlag(SHIELD_UP))
        return;
    const float dt = FrameSeconds();
    if (m_health < 1.0f) {
        m_shutdownTimer = std::max(m_shutdownTimer - dt, 0.0f);
        if (m_shutdownTimer == 0.0f) {
            // An infinite rate fills the shield at once (0 x infinity is no
            // number).
            m_health = std::isinf(m_rechargeRate) && m_rechargeRate > 0.0f
                           ? 1.0f
                           : std::min(m_health + dt * m_rechargeRate, 1.0f);
            if (m_health >= 1.0f) {
                qlr::LogSeamF(0, "Shield of %s: regenerated", HolderName());
                if (ItemHolder* holder = GetItemHolder())
                    holder->OnShieldRegenerated();
            }
        }
    }
    if (m_eventIdle > 0.0f)
        m_eventIdle = std::max(m_eventIdle - dt, 0.0f);
    if (HasShieldFlag(SHIELD_DAMAGES_UNITS))
        DamageHostiles();
    if (HasShieldFlag(SHIELD_VISIBLE) && ShowsOnHit()) {
        if (m_flash == 0.0f)
            SetEditorFlag(true);
        m_flash = std::min(m_flash + 2.0f * dt, 1.0f);
        if (m_flash >= 1.0f) {
            m_flash = 0.0f;
            SetShieldFlag(SHIELD_VISIBLE, false);
            SetEditorFlag(false);
        }
    }
}

void Shield::DamageHostiles()
{
    const float damage = m_equipment ? m_equipment->DamageToUnits : 0.0f;
    if (!(damage > 0.0f) || !(m_radius > 0.0f))
        return;
    qlr::BaseWorld* world = GetWorld();
    if (!world) {
        GameEntity* holder = GetHolder();
        world = holder ? holder->GetWorld() : nullptr;
    }
    if (!world)
        world = qlr::BaseWorld::Current();
    if (!world)
        return;
    const qlr::Vector3 centre = GetOrigin();
    ShieldCandidates found(centre);
    world->QueryEntitiesBySphere(nullptr, centre, m_radius, &found, SHIELD_QUERY_FLAGS);
    found.Sort();
    std::vector<GameEntity*> victims;
    for (const ShieldCandidates::Entry& entry : found.Entries()) {
        if (victims.size() >= MAX_VICTIMS)
            break;
        auto* entity = dynamic_cast<GameEntity*>(entry.entity);
        if (!entity || entity == this)
            continue;
        const bool kind = entity->IsInteractiveEntity() || entity->IsPart() || IsShieldRocket(*entity);
        if (!kind || !(entity->GetHealth() > 0.0f))
            continue;
        GameEntity* owner = entity->GetOwnerEntity();
        // A part attached to another owner is not a victim of its own.
        if (entity->IsPart() && owner != entity)
            continue;
        if (!owner || owner->IsDeactivated())
            continue;
        UnitOwner* side = ShieldOwnerOf(*owner);
        if (!side || (m_player && !side->IsEnemyOf(m_player)) || side == m_player)
            continue;
        if (std::find(victims.begin(), victims.end(), owner) == victims.end())
            victims.push_back(owner);
    }
    const float reachSq = m_radius * m_radius;
    for (GameEntity* victim : victims) {
        const qlr::VObject* model = victim->GetInstance() ? victim->GetVObject() : nullptr;
        const bool inside = model ? ShieldBoxDistanceSq(model->GetBoundingBox(), victim->CoordToLocal(centre)) <= reachSq
                                  : qlr::Vector3::DistanceSq(victim->GetOrigin(), centre) <= reachSq;
        if (inside)
            victim->Damage(damage, this);
    }
}

// ---------------------------------------------------------------------------
// The save record

void Shield::Serialize(qlr::SerializeOutputAdapter& out)
{
    const float values[7] = {m_hitPoints, m_rechargeRate, m_shutdownTime, m_shutdownTimer,
                             m_flash,     m_eventIdle,    m_radius};
    for (float v : values)
        out.WriteFloat(v + 0.0f);
    out.WriteBool(HasShieldFlag(SHIELD_DAMAGES_UNITS));
    out.WriteBool(HasShieldFlag(SHIELD_VISIBLE));
    out.WriteBool(HasShieldFlag(SHIELD_UP));
    out.WriteUInt32(static_cast<std::uint32_t>(m_rechargeCount));
    Item::Serialize(out);
}

void Shield::Serialize(qlr::SerializeInputAdapter& in)
{
    const int start = ShieldStreamOffset(in);
    SavedShield saved;
    bool sound = true;
    for (std::size_t i = 0; i < 7; ++i) {
        saved.values[i] = in.ReadFloat();
        // The recharge rate of a row without recharge time is infinite.
        const bool allowed = i == 1 ? !std::isnan(saved.values[i]) && saved.values[i] >= 0.0f
                                    : std::isfinite(saved.values[i]);
        sound = sound && allowed;
    }
    for (bool& flag : saved.flags)
        flag = in.ReadBool();
    saved.rechargeCount = static_cast<int>(in.ReadUInt32());
    if (in.HasReadError() || !sound) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Shield record of %s at offset %d cannot be read; the shield keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", start);
        return;
    }
    m_savedShield = saved;
    // The item record follows; the shield's fields are taken with it
    // (TakePartTail), or not at all.
    Item::Serialize(in);
}

void Shield::TakePartTail()
{
    Item::TakePartTail();
    const float charge = m_health;
    // The entity's flags and events as the record had them.
    const qlr::uint flags = GetFlags();
    const qlr::uint events = GetEventMask();
    // A shield without its model takes it from its Item row again; the
    // row's numbers do not replace the saved ones.
    if (!GetInstance() && m_itemTemplate)
        SetItem(m_itemTemplate->ID, false);
    else if (m_itemTemplate && m_itemTemplate->EquipmentRef && !IsDummyRecord(*m_itemTemplate->EquipmentRef))
        m_equipment = m_itemTemplate->EquipmentRef;
    else
        m_equipment = nullptr;
    const SavedShield& saved = m_savedShield;
    m_hitPoints = saved.values[0];
    m_rechargeRate = saved.values[1];
    m_shutdownTime = saved.values[2];
    m_shutdownTimer = saved.values[3];
    m_flash = saved.values[4];
    m_eventIdle = saved.values[5];
    m_radius = saved.values[6];
    SetShieldFlag(SHIELD_DAMAGES_UNITS, saved.flags[0]);
    SetShieldFlag(SHIELD_VISIBLE, saved.flags[1]);
    m_rechargeCount = saved.rechargeCount;
    m_health = charge;
    if (saved.flags[2])
        OnShieldUp();
    else
        OnShieldDown();
    // Coming up or down again leaves the entity's flags and events as saved.
    ClearFlags(GetFlags() & ~flags & ~TransientFlags);
    SetFlags(flags & ~GetFlags());
    ClearEventMask(GetEventMask() & ~events);
    SetEventMask(events & ~GetEventMask());
}

} // namespace game
