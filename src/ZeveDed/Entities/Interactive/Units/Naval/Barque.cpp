#include "ZeveDed/Entities/Interactive/Units/Naval/Barque.h"

#include "AILib/UnitAI/MotionController.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/DefenseServices.h"
#include "core/qlr_logseam.h"
#include "datalib/generated/TemplateRecords.h"

namespace game {

Barque::Barque(const qlr::Class* cls, const qlr::EntitySource* source) : NavalVehicle(cls, source)
{
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
    SetEventMask(qlr::EV_INIT);
}

const CNavalVehicleTemplate* Barque::GetNavalRow() const
{
    const EntityStyleInfo* style = GetStyleInfo();
    const CVehicleTemplate* vehicle = style && style->row ? style->row->IDVehicleRef : nullptr;
    return vehicle ? vehicle->NavalVehicle_idRef : nullptr;
}

float Barque::GetMapHeight()
{
    const CNavalVehicleTemplate* row = GetNavalRow();
    if (!row)
        return 0.0f;
    if (std::isfinite(row->Elevation))
        return row->Elevation;
    // A broken row puts the ship at sea level; said once per row.
    static std::set<int> warned;
    if (warned.insert(row->ID).second)
        qlr::LogSeamF(3, "!!! NavalVehicle row %d: Elevation %g is no height; the ship sails at 0", row->ID,
                      double(row->Elevation));
    return 0.0f;
}

void Barque::FollowStrategicRecord()
{
    const EntityBasic* record = GetOwner();
    if (!record || !record->GetMapObject())
        return;
    const float radians = WrapAngle360(record->m_mapHeading) * RadiansPerDegree;
    qlr::Matrix43 map(true);
    map.m[0] = qlr::Vector3(std::cos(radians), std::sin(radians), 0.0f);
    map.m[1] = qlr::Vector3(-std::sin(radians), std::cos(radians), 0.0f);
    map.m[2] = qlr::Vector3(0.0f, 0.0f, 1.0f);
    map.m[3] = record->GetCenter();
    SetMatrixFromMap(map);
}

void Barque::EOnFrame(qlr::Entity*, int)
{
    FollowStrategicRecord();
    SimulateItems();
}

void Barque::EOnVisible(qlr::Entity*, int)
{
    if (EquipmentRack* rack = GetRack())
        rack->m_flags |= EquipmentRack::RefreshPending;
}

void Barque::Serialize(qlr::SerializeOutputAdapter& out)
{
    if (EntityBasic* record = GetOwner())
        record->SetEntityFlag(EntityBasic::EntityPhysics, GetPhysics() != nullptr);
    NavalVehicle::Serialize(out);
}

void Barque::ApplyModel(const CComponentTemplate*, std::uint32_t flags)
{
    SetEventMask(0x40000C0);
    Update();
    SetTrait(Invincible, true);
    const EntityStyleInfo* style = GetStyleInfo();
    NavalVehicle::ApplyModel(style ? style->model : nullptr, flags);
}

void Barque::EnableAI()
{
    NavalVehicle::EnableAI();
    SetAIBlockFlag(false);
}

void Barque::Teleport(const qlr::Vector3& position, float yaw)
{
    NavalVehicle::Teleport(position, yaw);
    if (EntityBasic* record = GetOwner())
        record->m_mapHeading = WrapAngle360(yaw);
}

std::unique_ptr<MotionController> Barque::MakeMotionController(Object& object)
{
    return MakePathSteeredController(object);
}

float Barque::GetAimReactionTime() const
{
    const UnitOwner* owner = GetOwner() ? GetOwner()->GetPlayer() : nullptr;
    return GetOverAim() * DefenseServices::Get().GetDifficultyFactor(owner && owner->IsLocalOwner()) *
           (1.0f - GetSkill());
}

bool Barque::PrepareAI(bool clientMode)
{
    EntityAI* ai = GetAI();
    if (!ai)
        return true;
    DefenseServices& services = DefenseServices::Get();
    char line[128];
    if (!clientMode) {
        ai->m_agentKind = services.RegisterMovementTuning(0x10, 3, 32000.0f, services.GetNavalAIValue());
        ai->m_obstacleMode = 5;
        std::snprintf(line, sizeof line, "tuning agent %d obstacle mode 5", ai->m_agentKind);
        ai->NoteAssembly(line);
        ai->NoteAssembly("navedge 0 nodes 104 edges 96 pilot 8 driver 256");
        m_movementController = ai;
        const float skill = GetSkill();
        const float aimError = GetAimReactionTime();
        for (int id = 2; id <= 6; ++id) {
            std::snprintf(line, sizeof line, "navedge %d nodes 36 edges 36 UnitController aim %g", id,
                          double(aimError));
            ai->NoteAssembly(line);
        }
        ai->m_reaction = (1.0f - skill + 0.5f) * services.GetAIReactionConstant();
        std::snprintf(line, sizeof line, "reaction %g", double(ai->m_reaction));
        ai->NoteAssembly(line);
    }
    InitHitZones();
    services.RegisterAIUnit(this);
    return true;
}

void Barque::DestroyAI()
{
    if (!GetAI())
        return;
    m_movementController = nullptr;
    InteractiveEntity::DestroyAI();
}

} // namespace game
