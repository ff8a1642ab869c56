#include "ZeveDed/Entities/Interactive/Units/QuietRampBay.h"

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/BayUnitCalls.h"

namespace game {

void QuietRampBay::BeginDeploy(InteractiveEntity* unit)
{
    HangarBay::BeginDeploy(unit);
    if (unit)
        unit->PlaceAt(GetHoldPoint(), GetHeading());
}

bool QuietRampBay::StepHold()
{
    InteractiveEntity* unit = GetUnit();
    if (!unit)
        return true;
    const qlr::Vector3 hold = GetHoldPoint();
    const qlr::Vector3 raised = GetRaisedHoldPoint();
    if (raised.z != hold.z)
        EnterWater(unit);
    PlaceUnit(raised, GetHeading());
    return true;
}

bool QuietRampBay::StepDeployOpen()
{
    InteractiveEntity* unit = GetUnit();
    if (unit) {
        unit->ClearEventMask(~DeployEvents);
        unit->SetEventMask(DeployEvents);
        BayUnitCalls::PrepareForBay(unit);
    }
    OpenDoor();
    return true;
}

bool QuietRampBay::StepDeployRelease()
{
    InteractiveEntity* unit = GetUnit();
    if (!unit)
        return IsDoorOpen();
    PlaceUnit(GetHoldPoint(), GetHeading());
    if (!IsDoorOpen())
        return false;
    unit->SetVisible(true);
    Release(-1, false);
    return true;
}

bool QuietRampBay::StepDockWait(float dt)
{
    RampBay::StepDockWait(dt);
    if (InteractiveEntity* unit = GetUnit())
        BayUnitCalls::SetAmphibious(unit, false);
    return true;
}

} // namespace game
