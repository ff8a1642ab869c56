// What the player sees of a unit and how its AI points its weapons: the
// camera shakes (one per priority), the orbiting default view, the chase
// view, the free-look correction, the AI's weapon step, the target pick
// along an aim and the AI's ballistic aim.
#include "ZeveDed/Entities/Interactive/Units/Unit.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ZeveDed/Entities/Interactive/AttachedParts.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/UnitServices.h"
#include "AILib/Object.h"
#include "AILib/SensorTable.h"
#include "ZeveDed/Entities/Interactive/Units/UnitSightSensor.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Impacts/ItemWeaponInfo.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "datalib/generated/TemplateRecords.h"
#include "math/qlr_random.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

constexpr float ViewPi = 3.14159265358979f;

// The default view's process-wide state: the orbit angle (degrees) and the
// smoothed share of the line that is blocked.
float s_orbitAngle = 0.0f;
float s_blockingShare = 0.0f;

// The AI's own spread record for arcing weapons.
struct BallisticSpread {
    bool drawn = false;
    float angle = 0.0f;
    float radius = 0.0f;
    double time = 0.0;
};
BallisticSpread s_aiSpread;

qlr::Matrix43 RotationAt(float heading, float elevation, float roll, const qlr::Vector3& position)
{
    return qlr::Matrix43(qlr::Matrix33::FromAngles(roll, elevation, heading, 1.0f), position);
}

// (heading, elevation, roll) of a rotation, as the entities answer theirs.
qlr::Vector3 ViewAnglesOf(const qlr::Matrix43& m)
{
    const float toDegrees = 180.0f / ViewPi;
    return qlr::Vector3(std::atan2(m.m[0].y, m.m[0].x) * toDegrees,
                        -std::asin(std::clamp(m.m[0].z, -1.0f, 1.0f)) * toDegrees,
                        std::atan2(m.m[1].z, m.m[2].z) * toDegrees);
}

float LerpClamped(float from, float to, float t)
{
    return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}

qlr::Vector3 Normalised(const qlr::Vector3& v)
{
    const float length = v.Length();
    return length > 0.0f && std::isfinite(length) ? v * (1.0f / length) : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

// The angle in degrees between v and the z axis.
float PolarOf(const qlr::Vector3& v)
{
    const qlr::Vector3 n = Normalised(v);
    return std::acos(std::clamp(n.z, -1.0f, 1.0f)) * 180.0f / ViewPi;
}

float WaterLevel(bool& has)
{
    InteractiveSession* session = InteractiveSession::Get();
    float level = 0.0f;
    has = session && session->GetWaterLevel(level);
    return has ? level : 0.0f;
}

} // namespace

// ---------------------------------------------------------------------------
// Shakes

void Unit::ApplyShake(const CShakeTemplate* row, float)
{
    if (!row || row->ID == -1)
        return;
    EntityBasic* record = GetOwner();
    UnitOwner* owner = record ? record->GetPlayer() : nullptr;
    if (!owner || !owner->IsLocalOwner() || !IsPlayerControlled())
        return;
    const CCameraTemplate* camera = GetCameraDefinition();
    const int priority = row->PriorityRef && row->PriorityRef->ID != -1 ? row->PriorityRef->Priority : 0;
    if (camera && camera->Shake1st)
        AddShake(row->_1stPower, row->_1stTime, row->_1stSpeed, row->_1stBlood, row->_1stChroma, priority);
    else
        AddShake(row->_3rdPower, row->_3rdTime, row->_3rdSpeed, row->_3rdBlood, row->_3rdChroma, priority);
}

void Unit::AddShake(float power, float time, float speed, float blood, float chroma, int priority)
{
    std::unique_ptr<ShakeEntry>& entry = m_shakes[priority];
    if (!entry)
        entry = std::make_unique<ShakeEntry>();
    *entry = ShakeEntry();
    entry->time = time;
    entry->power = power;
    entry->speed = speed;
    entry->blood = blood;
    entry->chroma = chroma;
    entry->priority = priority;
}

void Unit::UpdateShakes()
{
    for (auto it = m_shakes.begin(); it != m_shakes.end();)
        it = it->second->active ? std::next(it) : m_shakes.erase(it);
    std::vector<ShakeEntry*> list;
    list.reserve(m_shakes.size());
    for (auto& [priority, entry] : m_shakes)
        list.push_back(entry.get());
    UnitServices::Get().TakeShakes(list, IsPlayerControlled());
}

void Unit::ClearShakes()
{
    m_shakes.clear();
}

// ---------------------------------------------------------------------------
// Views

void Unit::ResetDefaultView()
{
    s_orbitAngle = 0.0f;
    s_blockingShare = 0.0f;
}

float Unit::GetOrbitAngle()
{
    return s_orbitAngle;
}

float Unit::GetBlockingShare()
{
    return s_blockingShare;
}

qlr::Matrix43 Unit::GetViewMatrix(const CCameraTemplate& row, const qlr::Matrix43& base)
{
    const qlr::Vector3 angles = ViewAnglesOf(base);
    const qlr::Vector3 origin = base.m[3];
    const float roll = row.ParentMatrix ? angles.z : 0.0f;
    const float dt = TimeSlice();
    s_orbitAngle = std::fmod(s_orbitAngle + dt * 10.0f, 360.0f);
    const float heading = s_orbitAngle + angles.x;
    const qlr::Matrix33 turn = qlr::Matrix33::RotationZ(heading + 180.0f);
    const qlr::Matrix43 nearView =
        RotationAt(heading, -40.0f, roll, origin + turn.TransformVector(qlr::Vector3(row.RadiusMin, 0.0f, row.ElevationMin)));
    const qlr::Matrix43 farView =
        RotationAt(heading, -20.0f, roll, origin + turn.TransformVector(qlr::Vector3(row.RadiusMax, 0.0f, row.ElevationMax)));
    bool hasWater = false;
    const float water = WaterLevel(hasWater);
    const float limit = row.ZClip + water;

    float m = 1.0f - GetViewClearShare(nearView, farView, limit, true);
    // A block takes effect at once; clearing is smoothed.
    if (m < s_blockingShare)
        m = LerpClamped(s_blockingShare, m, dt * 3.0f);
    s_blockingShare = m;

    const qlr::Quaternion rotation =
        qlr::Quaternion::Slerp(qlr::Quaternion::FromMatrix(farView.GetMatrix33()),
                               qlr::Quaternion::FromMatrix(nearView.GetMatrix33()), m);
    qlr::Vector3 position = farView.m[3] + (nearView.m[3] - farView.m[3]) * m;

    FilterNextTrace();
    const qlr::Vector3 d = Normalised(position - nearView.m[3]);
    InteractiveSession* session = InteractiveSession::Get();
    InteractiveSession::GroundHit hit;
    if (session && session->TraceGround(nearView.m[3], position + d * 32.0f, this, false, hit))
        position = hit.point - d * 32.0f;
    qlr::Matrix43 out;
    out.SetQuaternion(rotation.Normalized());
    out.m[3] = position;
    return out;
}

float Unit::GetViewClearShare(const qlr::Matrix43& nearView, const qlr::Matrix43& farView, float limit,
                              bool excludeSelf)
{
    const qlr::Vector3 a = nearView.m[3];
    const qlr::Vector3 d = Normalised(farView.m[3] - a);
    const float n = (farView.m[3] - a).Length();
    const qlr::Vector3 b = farView.m[3] + d * 16.0f;
    const float total = n + 16.0f;
    if (limit > b.z) {
        const float k = limit * 0.5f;
        return k == 0.0f ? 0.0f : std::clamp(b.z - k, 0.0f, k) / k;
    }
    GameEntity* cargo = IsCargo() ? GetCargoTransfer() : nullptr;
    (void)cargo;
    if (excludeSelf)
        FilterNextTrace();
    InteractiveSession* session = InteractiveSession::Get();
    InteractiveSession::GroundHit hit;
    if (session && session->TraceGround(a, b, excludeSelf ? this : nullptr, cargo != nullptr, hit))
        return total > 0.0f ? std::clamp((hit.point - a).Length() / total, 0.0f, 1.0f) : 0.0f;
    return 1.0f;
}

qlr::Matrix43 Unit::GetChaseViewMatrix(const CCameraTemplate& row, const qlr::Matrix43& base,
                                       const qlr::Vector3& target, float t, float headingOffset)
{
    const qlr::Vector3 r0 = base.m[0];
    const qlr::Vector3 r2 = base.m[2];
    const qlr::Vector3 look = target + r0 * row.ForwardConvergency;
    const qlr::Vector3 nearPoint = target - r0 * row.RadiusMin * t + r2 * row.ElevationMin * t;
    qlr::Vector3 farPoint = target - r0 * row.RadiusMax * t + r2 * row.ElevationMax * t;
    InteractiveSession* session = InteractiveSession::Get();
    InteractiveSession::GroundHit hit;
    qlr::Vector3 reported = farPoint;
    if (session && session->TraceGround(nearPoint, farPoint, this, IsCargo(), hit)) {
        reported = hit.point;
        farPoint = hit.point - Normalised(farPoint - nearPoint) * row.ZClip * (1.0f - hit.fraction);
    }
    if (farPoint.z < row.ZClip && !IsCargo() && row.ZClip > 0.0f)
        farPoint = nearPoint + (reported - nearPoint) * (farPoint.z / row.ZClip);
    const qlr::Vector3 angles = ViewAnglesOf(base);
    float delta = PolarOf(look - farPoint) - PolarOf(IGetMatrix().m[0]) + headingOffset;
    delta = std::fmod(delta, 360.0f);
    if (row.ParentMatrix)
        return RotationAt(angles.x, -angles.y - delta - 90.0f, -angles.z, farPoint);
    return RotationAt(angles.x, -angles.y - delta, -angles.z * (1.0f - t), farPoint);
}

qlr::Matrix43 Unit::ApplyViewCorrection(const qlr::Matrix43& matrix)
{
    float heading = 0.0f, pitch = 0.0f;
    if (!UnitServices::Get().GetFreeLookOffsets(heading, pitch))
        return qlr::Matrix43(true);
    const qlr::Vector3 angles = ViewAnglesOf(matrix);
    return RotationAt(angles.x + heading, angles.y + pitch, angles.z, matrix.m[3]);
}

// ---------------------------------------------------------------------------
// The AI's weapons

void Unit::AimItemAt(GameEntity* part, const qlr::Vector3& point)
{
    m_aimPart = part;
    m_aimPoint = point;
    EquipmentRack* rack = GetRack();
    if (!part || !rack)
        return;
    // Every item aims: the AI fires each weapon that can fire at the
    // target, not only the current one. An item may leave the rack as it
    // aims: the list is walked by index.
    auto* entity = dynamic_cast<InteractiveEntity*>(part->GetRootLink());
    const std::vector<Item*>& items = rack->GetItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        AimHeldItem(*items[i], point, entity);
}

float Unit::GetWeaponReach()
{
    float reach = 0.0f;
    if (EquipmentRack* rack = GetRack())
        for (Item* item : rack->GetItems()) {
            auto* weapon = dynamic_cast<Weapon*>(item);
            if (weapon && weapon->CanFire())
                reach = std::max(reach, weapon->GetRange());
        }
    return reach;
}

float Unit::GetAISightRange()
{
    float range = InteractiveEntity::GetAISightRange();
    if (EquipmentRack* rack = GetRack())
        for (Item* item : rack->GetItems())
            if (auto* weapon = dynamic_cast<Weapon*>(item))
                range = std::max(range, weapon->GetRange());
    return range;
}

void Unit::SetUpAISight(GameLineOfSightWorld::UnitClass unitClass)
{
    if (EntityAI* ai = GetAI()) {
        Object* object = ai->GetAgentObject();
        object->GetTargeting().SetVisibilityTester(&GameLineOfSightWorld::TesterFor(unitClass));
        object->SetVisibility(1.0f);
    }
}

void Unit::AddAISightSensor(bool threeD)
{
    EntityAI* ai = GetAI();
    if (!ai || ai->GetSensorTable().Find(UnitSightSensor::kKey))
        return;
    ai->GetSensorTable().Add(UnitSightSensor::kKey,
                             std::make_unique<UnitSightSensor>(ai->GetAgentObject(), *this, threeD));
}

void Unit::PullAITriggers()
{
    EquipmentRack* rack = GetRack();
    if (!rack)
        return;
    // While the AI's attack holds the rack's trigger, it holds the trigger
    // of every weapon that can fire at the point it aims at (ready, and
    // the point within its range); each then fires at its own rate until
    // the AI lets go. A weapon served by a mount's AI component takes its
    // trigger from that component's orders instead.
    const bool attacking = IsAIDriven() && rack->m_trigger != 0.0f && m_aimPart;
    const std::vector<Item*>& items = rack->GetItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* weapon = dynamic_cast<Weapon*>(items[i]);
        if (!weapon || weapon->GetMountComponent())
            continue;
        bool fire = attacking && weapon->CanFire();
        if (fire)
            fire = (m_aimPoint - weapon->GetWeaponFrame().m[3]).Length() <= weapon->GetRange();
        const bool held = weapon->HasState(Weapon::WEAPON_TRIGGER) && weapon->HasState(Weapon::WEAPON_AI_TRIGGER);
        if (fire != held)
            weapon->SetTrigger(fire, true, false);
    }
}

void Unit::SimulateItems()
{
    PullAITriggers();
    if (EquipmentRack* rack = GetRack())
        rack->SimulateItems(IsPlayerControlled());
}

bool Unit::IsReadyToFire(Item* item)
{
    auto* weapon = dynamic_cast<Weapon*>(item);
    return weapon && weapon->CanFire();
}

bool Unit::UpdateAIWeapons()
{
    EquipmentRack* rack = GetRack();
    AimItemAt(nullptr, qlr::Vector3(0.0f, 0.0f, 0.0f));
    if (IsAIDriven()) {
        const EntityAI::TargetRecord& record = GetAI()->m_target;
        auto* target = dynamic_cast<InteractiveEntity*>(record.entity);
        const AttachedParts* parts = target ? target->GetParts() : nullptr;
        if (target && rack && parts && record.part >= 0 && std::size_t(record.part) < parts->GetPairs().size()) {
            AimItemAt(parts->GetPairs()[std::size_t(record.part)].part, GetAI()->GetAimPoint());
            if (rack->m_current && IsReadyToFire(rack->m_current)) {
                SetFireTrigger(1.0f, true);
                return false;
            }
            if (rack->m_current)
                SetFireTrigger(0.0f, false);
        }
        if (rack) {
            const std::vector<Item*>& items = rack->GetItems();
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (items[i] == rack->m_current || !IsReadyToFire(items[i]))
                    continue;
                rack->SelectByIndex(i);
                SetFireTrigger(1.0f, true);
                return false;
            }
        }
    }
    if (rack)
        SetFireTrigger(0.0f, true);
    return true;
}

void Unit::PickTarget(const qlr::Matrix43& aim, bool skipLocal)
{
    GameEntity* picked = UnitServices::Get().PickTarget(aim, this);
    if (!picked)
        return;
    auto* target = dynamic_cast<InteractiveEntity*>(picked);
    if (skipLocal && target && target->GetOwner() && target->GetOwner()->GetPlayer() &&
        target->GetOwner()->GetPlayer()->IsLocalOwner())
        target = nullptr;
    m_target.Set(target);
    if (!target)
        return;
    if (!IsAIDriven() && !IsSelected())
        return;
    GameEntity* part = target;
    if (const AttachedParts* parts = target->GetParts(); parts && !parts->GetPairs().empty()) {
        float best = -1.0f;
        for (const auto& pair : parts->GetPairs()) {
            if (!pair.part)
                continue;
            const float d = (pair.part->GetOrigin() - GetOrigin()).Length();
            if (best < 0.0f || d < best) {
                best = d;
                part = pair.part;
            }
        }
    }
    AimItemAt(part, part->GetOrigin());
}

bool Unit::AimBallistic(GameEntity* weapon, float& elevation, qlr::Vector3& point)
{
    EntityAI* ai = GetAI();
    EquipmentRack* rack = GetRack();
    if (!ai || !ai->m_target.entity || !weapon || !rack || !rack->m_current)
        return false;
    // A ballistic shell (projectile kind 4): its weight scales the gravity,
    // its impulse is its speed in metres per second.
    auto* item = dynamic_cast<Weapon*>(rack->m_current);
    const ItemWeaponInfo* info = item ? item->GetItemInfo() : nullptr;
    const ProjectileImpactInfo* projectile = info ? info->projectileInfo : nullptr;
    if (!projectile || projectile->kind != 4)
        return false;
    const float g = projectile->weight * 9.81f;
    const float v = projectile->impulse;
    const qlr::Vector3 target = ai->m_target.position;
    const qlr::Vector3 muzzle = item->GetMuzzlePoint();
    const float spread = std::max(item->GetSpreadFor(ai->m_target.entity), 0.0f);

    const qlr::BaseWorld* world = GetWorld() ? GetWorld() : qlr::BaseWorld::Current();
    const double now = world ? world->GetTime() : 0.0;
    if (!s_aiSpread.drawn || now - s_aiSpread.time > 1500.0) {
        const float least = spread * InteractiveEntity::s_minBallisticSpread;
        s_aiSpread.angle = qlr::NextRandomUnit() * 2.0f * ViewPi;
        s_aiSpread.radius = (qlr::NextRandomUnit() * std::max(spread - least, 0.0f) + least) *
                            ((target - muzzle).Length() / 3200.0f);
        s_aiSpread.time = now;
        s_aiSpread.drawn = true;
    }
    const qlr::Vector3 aimed = target + qlr::Vector3(std::cos(s_aiSpread.angle), std::sin(s_aiSpread.angle), 0.0f) *
                                            s_aiSpread.radius * 32.0f;
    const float dx = aimed.x - muzzle.x, dy = aimed.y - muzzle.y;
    const float x = std::sqrt(dx * dx + dy * dy) * 0.03125f;
    const float y = (aimed.z - muzzle.z) * 0.03125f;
    const float e = v * v * v * v - g * (g * x * x + 2.0f * y * v * v);
    const float root = std::sqrt(e);
    const float a1 = std::atan((v * v + root) / (g * x));
    const float a2 = std::atan((v * v - root) / (g * x));
    float a = HighBallisticEnabled() ? std::max(a1, a2) : std::min(a1, a2);
    if (!std::isfinite(a1) || !std::isfinite(a2))
        a = ViewPi / 4.0f;
    qlr::Vector3 w = Normalised(target - weapon->GetOrigin());
    w.z = std::sin(a);
    w = Normalised(w);
    point = weapon->GetOrigin() + w * 640.0f;
    AimItemAt(weapon, point);
    elevation = a;
    return true;
}

void Unit::ResetBallisticSpread()
{
    s_aiSpread = BallisticSpread();
}

} // namespace game
