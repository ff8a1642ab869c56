// The carrier's part of its AI object: the naval movement profile, one
// component per weapon mount with the mount's arc, the fire control, the
// obstacles that keep other units clear of the hull, and each frame the
// AI's choice of targets turned into orders for the weapon positions.
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "AILib/ArcSensor.h"
#include "AILib/HitZone.h"
#include "AILib/ObjectRegistry.h"
#include "AILib/SensorTable.h"
#include "AILib/UnitAI/MotionController.h"

#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/FightTally.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/DefenseServices.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierServices.h"
#include "ZeveDed/Entities/Interactive/Units/UnitSightSensor.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/Parts/ShapeObstacle.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/RepairSystem.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_logseam.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_meshobject.h"
#include "resources/qlr_vobject.h"

namespace game {

namespace {

// The weapon template ids of the five mounts, by mount index.
constexpr int kMountWeapons[Carrier::MountCount] = {5, 3211, 3212, 3213, 3214};
// The naval units' navigation profile: flag bit 4, movement kind 3, the
// search radius.
constexpr unsigned kProfileFlags = 0x10;
constexpr int kMovementKind = 3;
constexpr float kSearchRadius = 32000.0f;
// The obstacle kinds of a path mesh and of the model's box, and the
// obstacle levels enabled.
constexpr int kPathMeshShape = 4;
constexpr int kBoxShape = 5;
constexpr int kTopObstacleLevel = 4;

// The registry of the AI the shell runs; null without one.
ObjectRegistry* AIObjectRegistry()
{
    AIManager* manager = GetAIManager();
    return manager ? manager->GetObjectRegistry() : nullptr;
}

bool IsWeaponItem(Item* item)
{
    return item && item->IsWeapon();
}

} // namespace

int Carrier::MountIndexOf(int templateId)
{
    for (unsigned i = 0; i < MountCount; ++i)
        if (kMountWeapons[i] == templateId)
            return int(i);
    return -1;
}

std::unique_ptr<MotionController> Carrier::MakeMotionController(Object& object)
{
    return MakePathSteeredController(object);
}

bool Carrier::PrepareAI(bool)
{
    return SetUpAI(false);
}

void Carrier::DestroyAI()
{
    TearDownAI();
}

bool Carrier::SetUpAI(bool reinit)
{
    EntityAI* ai = GetAI();
    if (!ai)
        return true;
    DefenseServices& services = DefenseServices::Get();
    char line[160];
    if (!reinit && !IsSaveLoading())
        ai->NoteAssembly("action plain queued");
    ai->m_agentKind = services.RegisterMovementTuning(kProfileFlags, kMovementKind, kSearchRadius,
                                                      services.GetNavalAIValue());
    std::snprintf(line, sizeof line, "tuning agent %d", ai->m_agentKind);
    ai->NoteAssembly(line);
    // The movement component; its controller drives the ship.
    ai->m_hasMovement = true;
    ai->NoteAssembly("component 1 movement");
    m_movementController = ai;
    const float skill = GetSkill();
    const float reaction = services.GetAIReactionConstant();
    for (int id = FirstMountComponent; id < FirstMountComponent + int(MountCount); ++id) {
        std::snprintf(line, sizeof line, "component %d UnitController %g", id, double((1.0f - skill) * reaction));
        ai->NoteAssembly(line);
    }
    ai->m_reaction = (1.0f - skill + 0.5f) * reaction;
    std::snprintf(line, sizeof line, "reaction %g", double(ai->m_reaction));
    ai->NoteAssembly(line);
    m_fireControl = true;
    ai->NoteAssembly("component 0 firecontrol");
    // The carrier's own search; each mount's arc filters what it finds.
    AddAISightSensor(false);
    // Every weapon already mounted joins its mount's component (made with
    // the first of its kind).
    if (EquipmentRack* rack = GetRack())
        for (Item* item : rack->GetItems())
            if (IsWeaponItem(item))
                MountWeaponComponent(item);
    services.RegisterAIUnit(this);
    // The hit zones' volumes become the new AI object's targets.
    if (RepairSystem* repairs = GetZoneSystem())
        repairs->RebuildPartVolumes();
    if (reinit)
        return true;
    // The hull's obstacles on the AI object: a shape for each of its path
    // meshes and one for its body (the model's box).
    const qlr::VObject* model = GetVObject();
    const auto* mesh = dynamic_cast<const qlr::MeshObject*>(model);
    const unsigned pathMeshes = mesh ? mesh->GetNumPathMeshes() : 0;
    Object* object = ai->GetAgentObject();
    const int mode = object->GetCurrentMode();
    for (unsigned i = 0; i < pathMeshes; ++i) {
        const qlr::XPathMesh* pathMesh = mesh->GetPathMesh(i);
        std::unique_ptr<ObstacleShape> shape =
            pathMesh ? ShapeObstacle::MakePathMeshShape(*this, *pathMesh) : nullptr;
        if (!shape)
            continue;
        object->AddObstacle(shape.release(), kPathMeshShape, mode);
        std::snprintf(line, sizeof line, "obstacle pathmesh %u kind %d", i, kPathMeshShape);
        ai->NoteAssembly(line);
    }
    if (std::unique_ptr<ObstacleShape> body = ShapeObstacle::MakeEntityShape(*this))
        object->AddObstacle(body.release(), kBoxShape, mode);
    std::snprintf(line, sizeof line, "obstacle box kind %d", kBoxShape);
    ai->NoteAssembly(line);
    std::snprintf(line, sizeof line, "obstacle levels %d-0", kTopObstacleLevel);
    ai->NoteAssembly(line);
    // The area the other units keep clear of: the model's box as loaded,
    // grown, standing where the hull stands now.
    qlr::AAB area(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    if (model) {
        const qlr::AAB& box = model->GetOriginalBoundingBox();
        const qlr::Vector3 margin(ObstacleMargin, ObstacleMargin, ObstacleMargin);
        area = qlr::AAB(box.min - margin, box.max + margin);
    }
    const qlr::Matrix43& frame = IGetMatrix();
    const qlr::Vector3 half = (area.max - area.min) * 0.5f;
    // The world box of the turned one: each world axis takes the local
    // half sizes along it.
    qlr::Vector3 extent(0.0f, 0.0f, 0.0f);
    for (int row = 0; row < 3; ++row) {
        const qlr::Vector3& axis = frame.m[row];
        const float h = row == 0 ? half.x : row == 1 ? half.y : half.z;
        extent.x += std::fabs(axis.x) * h;
        extent.y += std::fabs(axis.y) * h;
        extent.z += std::fabs(axis.z) * h;
    }
    auto obstacle = std::make_unique<AreaObstacle>(extent);
    obstacle->box = area;
    obstacle->SetTransformLocked(frame.GetMatrix33(),
                                 frame.TransformPoint((area.min + area.max) * 0.5f));
    obstacle->cell = ObstacleCell;
    obstacle->height = ObstacleHeight;
    obstacle->clearance = ObstacleClearance;
    // The hit-zone parts of the zone the other units keep clear of.
    if (const RepairSystem* repairs = GetZoneSystem())
        for (const qlr::Entity* part : repairs->GetZoneParts(RepairZoneKind(ObstacleZone)))
            obstacle->parts.push_back(part->GetSerial());
    std::snprintf(line, sizeof line, "area obstacle cell %g height %g clearance %g", double(obstacle->cell),
                  double(obstacle->height), double(obstacle->clearance));
    ai->NoteAssembly(line);
    if (ObjectRegistry* registry = AIObjectRegistry())
        registry->Add(obstacle.get());
    m_aiObstacle = std::move(obstacle);
    return true;
}

void Carrier::OnAIRemoved(Object& object)
{
    // The hull's shapes no longer stand in anyone's way, and the area
    // around it is no longer kept clear.
    object.DeactivateObstacles();
    WithdrawAreaObstacle();
    NavalVehicle::OnAIRemoved(object);
}

void Carrier::TearDownAI()
{
    if (!GetAI())
        return;
    WithdrawAreaObstacle();
    ReleaseMountComponents();
    m_fireControl = false;
    m_movementController = nullptr;
    NavalVehicle::DestroyAI();
}

void Carrier::WithdrawAreaObstacle()
{
    // The registry is asked afresh: one the AI made since never held it.
    if (ObjectRegistry* registry = m_aiObstacle ? AIObjectRegistry() : nullptr)
        registry->Remove(m_aiObstacle.get());
    m_aiObstacle.reset();
}

void Carrier::ReleaseMountComponents()
{
    if (EquipmentRack* rack = GetRack())
        for (Item* item : rack->GetItems())
            if (auto* weapon = dynamic_cast<Weapon*>(item))
                weapon->SetMountComponent(nullptr);
    for (auto& component : m_mountComponents)
        component.reset();
}

// ---------------------------------------------------------------------------
// Mounting and unmounting

void Carrier::MountWeaponComponent(Item* item)
{
    if (!item)
        return;
    const int mount = MountIndexOf(item->GetTemplateId());
    if (mount < 0)
        return;
    auto& component = m_mountComponents[unsigned(mount)];
    if (!component) {
        // The mount's arc: half its horizontal span, facing its turn about
        // the vertical axis; its vertical limits.
        const CMountPointTemplate* point = item->GetMountPoint();
        const float span = point ? std::fabs(point->HAMax - point->HAMin) : 0.0f;
        const float facing = (90.0f - (point ? point->AY : 0.0f)) * RadiansPerDegree;
        const float verticalMin = (point ? point->VAMin : 0.0f) * RadiansPerDegree;
        const float verticalMax = (point ? point->VAMax : 0.0f) * RadiansPerDegree;
        const GameEntity* mounted = item->GetMountEntity();
        const qlr::Vector3 at = CoordToLocal(mounted ? mounted->GetOrigin() : item->GetOrigin());
        component = std::make_unique<AIMountComponent>(
            FirstMountComponent + mount, at, qlr::Vector3(std::sin(facing), std::cos(facing), 0.0f),
            0.5f * span * RadiansPerDegree, verticalMin, verticalMax);
        component->Reset();
        component->LinkFireControl(m_fireControl);
        AddMountArcSensor(*component);
    }
    component->AddServed(item->GetSerial());
    if (auto* weapon = dynamic_cast<Weapon*>(item)) {
        weapon->SetMountComponent(component.get());
        component->SetWeapon(weapon->GetAIWeapon());
    }
}

void Carrier::AddMountArcSensor(const AIMountComponent& component)
{
    // Filed under the component's id; a key already taken keeps its arc.
    EntityAI* ai = GetAI();
    if (!ai)
        return;
    tideai::SensorTable& table = ai->GetSensorTable();
    auto arc = std::make_unique<tideai::ArcSensor>(ai->GetAgentObject(), component.GetPosition(),
                                                   component.GetDirection(), component.GetHalfArc(),
                                                   -component.GetVerticalMin(), component.GetVerticalMax());
    arc->SetSource(table.Find(UnitSightSensor::kKey));
    table.Add(component.GetId(), std::move(arc));
}

tideai::ArcSensor* Carrier::GetMountArcSensor(unsigned mount) const
{
    const EntityAI* ai = GetAI();
    if (!ai || mount >= MountCount)
        return nullptr;
    return dynamic_cast<tideai::ArcSensor*>(ai->GetSensorTable().Find(FirstMountComponent + int(mount)));
}

Item* Carrier::Equip(int slot, int templateId, bool quiet)
{
    // Unless the weapon positions are locked, the item goes on quietly and
    // the gunner moves on to the next position.
    const bool forced = !GetRack() || !WeaponsLocked();
    Item* made = NavalVehicle::Equip(slot, templateId, quiet || forced);
    if (forced && m_viewState == ViewGunner)
        NextWeapon();
    CarrierServices& services = CarrierServices::Get();
    if (made)
        TeachRepairPart(made);
    if (made && !IsSaveLoading() && GetAI())
        MountWeaponComponent(made);
    if (m_viewState == ViewGunner)
        if (EntityBasic* record = GetOwner())
            if (UnitOwner* owner = record->GetPlayer())
                services.RefreshCurrentUnit(owner);
    return made;
}

Item* Carrier::ReEquip(int templateId)
{
    EquipmentRack* rack = GetRack();
    const int position = rack ? rack->IndexOf(rack->m_current) : -1;
    Item* made = Equip(-1, templateId, false);
    // The gunner stays at the position he held.
    if ((rack = GetRack()) && rack->IndexOf(rack->m_current) != position)
        rack->SelectByIndex(position < 0 ? rack->GetItems().size() : std::size_t(position));
    return made;
}

Item* Carrier::Unequip(int templateId, bool notify)
{
    const int mount = MountIndexOf(templateId);
    if (Item* item = FindLauncher(templateId)) {
        if (auto* weapon = dynamic_cast<Weapon*>(item))
            weapon->SetMountComponent(nullptr);
        if (mount >= 0 && !IsSaveLoading() && GetAI() && m_mountComponents[unsigned(mount)])
            m_mountComponents[unsigned(mount)]->ClearTarget();
        // The item the rack is about to let go of.
        if (RepairSystem* repairs = GetZoneSystem())
            repairs->ForgetPart(item);
    }
    return NavalVehicle::Unequip(templateId, notify);
}

// ---------------------------------------------------------------------------
// The weapon orders

void Carrier::FeedMountTargets()
{
    const EntityAI* ai = GetAI();
    if (!ai)
        return;
    GameEntity* target = ai->m_target.entity;
    auto* aimed = dynamic_cast<InteractiveEntity*>(target);
    const bool alive = aimed ? aimed->IsAlive() : target != nullptr;
    const EntityAI* aimedAI = aimed ? aimed->GetAI() : nullptr;
    for (unsigned mount = 0; mount < MountCount; ++mount) {
        AIMountComponent* component = m_mountComponents[mount].get();
        if (!component)
            continue;
        const std::uint32_t before = m_mountTargets[mount];
        bool fromArc = false;
        const qlr::Vector3 seen = CoordToLocal(ai->m_target.position) - component->GetPosition();
        if (alive && component->Covers(seen)) {
            component->SetTarget(ai->m_target.part < 0 ? 0 : ai->m_target.part, aimed ? aimed->GetAI() : nullptr,
                                 ai->m_target.position);
            m_mountTargets[mount] = aimedAI ? aimedAI->GetAgentObject()->GetSerial() : 0;
        } else if (TakeArcTarget(mount, *component)) {
            fromArc = true;
        } else {
            component->ClearTarget();
            m_mountTargets[mount] = 0;
        }
        // A target the mount did not hold before.
        if (m_mountTargets[mount] != 0 && m_mountTargets[mount] != before)
            FightTally::Current().CountMountTarget(fromArc);
    }
}

bool Carrier::TakeArcTarget(unsigned mount, AIMountComponent& component)
{
    // What the arc reported at the last pass: the table's candidates hold
    // those objects until the next one.
    tideai::ArcSensor* arc = GetMountArcSensor(mount);
    const EntityAI* ai = GetAI();
    if (!arc || !ai)
        return false;
    tideai::ArcSensor::Pick pick;
    const auto anEntity = [](const Object& object) { return object.GetEntityInstance() != nullptr; };
    if (!arc->PickNearestHostile(ai->GetAgentObject()->GetTargeting(), anEntity, pick))
        return false;
    auto* entity = dynamic_cast<InteractiveEntity*>(pick.object->GetEntityInstance());
    if (!entity)
        return false;
    component.SetTarget(pick.zone, entity->GetAI(), pick.point);
    m_mountTargets[mount] = pick.object->GetSerial();
    return true;
}

void Carrier::AimMounts(float dt)
{
    if (IsOnClient() || !GetAI())
        return;
    EquipmentRack* rack = GetRack();
    if (!rack)
        return;
    FeedMountTargets();
    const bool steered = IsControlled();
    const qlr::Vector3 zero(0.0f, 0.0f, 0.0f);
    const float heading = GetHeading();
    unsigned position = 0;
    for (Item* item : rack->GetItems()) {
        if (!IsWeaponItem(item))
            continue;
        const unsigned mount = position++;
        AIMountComponent* component = GetMountComponent(mount);
        if (!component || item->GetHealth() <= 0.0f)
            continue;
        if (steered && item == rack->m_current) {
            m_mountAmmo[mount] = -1;
            continue;
        }
        if (component->GetTargetIndex() < 0) {
            m_mountAmmo[mount] = -1;
            item->SetTarget(nullptr, zero);
            item->SetTrigger(false, true, false);
            continue;
        }
        // The shots fired since the last orders: the ammunition spent.
        const int ammo = item->GetAmmo();
        if (m_mountAmmo[mount] > ammo) {
            if (m_mountShots[mount] == 0) {
                const auto* targetAI = dynamic_cast<const EntityAI*>(component->GetTargetItem());
                const GameEntity* target = targetAI ? targetAI->GetEntity() : nullptr;
                qlr::LogSeamF(0, "Carrier %s mount %u fires at %s", GetName(), mount,
                              target ? target->GetName() : "a point");
            }
            m_mountShots[mount] += unsigned(m_mountAmmo[mount] - ammo);
        }
        m_mountAmmo[mount] = ammo;
        item->SetTarget(component->GetTargetItem(), component->GetAimPoint());
        item->SetTrigger(true, true, false);
        item->SetAimPoint(zero, 0);
        item->AimAt(zero, heading, dt, false);
    }
}

} // namespace game
