#include "ZeveDed/Strategy/EntityUnitOrders.h"

#include "AILib/AIManager.h"
#include "ZeveDed/Entities/Buildings/Building.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"

void EntityUnitOrders::Dispatch(game::InteractiveEntity* unit, int kind, qlr::Entity* target, bool queue,
                                bool report, const qlr::Vector3& point, int index)
{
    if (unit)
        unit->IssueCommand(kind, dynamic_cast<game::GameEntity*>(target), queue, report, point, float(index), 0);
}

bool EntityUnitOrders::HasAI(game::InteractiveEntity* unit) const
{
    return unit && unit->GetAI();
}

bool EntityUnitOrders::HasOrder(game::InteractiveEntity* unit) const
{
    return unit && unit->HasPlan();
}

bool EntityUnitOrders::IsHolding(game::InteractiveEntity* unit) const
{
    return unit && unit->IsPlanSuspended();
}

void EntityUnitOrders::Hold(game::InteractiveEntity* unit)
{
    if (unit)
        unit->PlanSuspend();
}

void EntityUnitOrders::Continue(game::InteractiveEntity* unit)
{
    if (unit)
        unit->PlanEnable();
}

void EntityUnitOrders::Assist(game::InteractiveEntity* unit, game::InteractiveEntity* leader)
{
    // The assist replaces what the unit was doing.
    if (auto* member = dynamic_cast<game::Unit*>(unit))
        member->Assist(leader, 0);
}

void EntityUnitOrders::SendToCarrier(game::InteractiveEntity* unit, bool flag)
{
    if (auto* member = dynamic_cast<game::Unit*>(unit))
        member->ReturnToDock(nullptr, flag);
}

float EntityUnitOrders::GroundHeight(const qlr::Vector3& point) const
{
    float z = 0.0f;
    const tideai::AIManager* ai = tideai::AIManager::GetInstance();
    return ai && ai->GetGroundHeight(point.x, point.y, z) ? z : 0.0f;
}

bool EntityUnitOrders::IsReady(game::InteractiveEntity* unit) const
{
    return unit && unit->IsAIIdle();
}

int EntityUnitOrders::TakeCaptureTarget(game::InteractiveEntity* unit, game::GameEntity* building)
{
    auto* roridu = dynamic_cast<game::Roridu*>(unit);
    auto* target = dynamic_cast<game::Building*>(building);
    if (!roridu || !target)
        return -1;
    roridu->SetCaptureTarget(target);
    return 0;
}

bool EntityUnitOrders::StartCapture(game::InteractiveEntity* unit, game::GameEntity* building)
{
    auto* roridu = dynamic_cast<game::Roridu*>(unit);
    auto* target = dynamic_cast<game::Building*>(building);
    if (!roridu || !target || roridu->GetCaptureTarget() != target || !target->CanBeWorkedBy(roridu))
        return false;
    if (!target->TryCapture(roridu, roridu->GetPlayer(), game::Building::CaptureItem))
        return false;
    roridu->SetCaptureTarget(nullptr);
    return true;
}
