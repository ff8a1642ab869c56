#include "ZeveDed/Entities/Interactive/Units/RampBay.h"

#include <cmath>

#include "ZeveDed/Core/AngleValue.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/BayUnitCalls.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "datalib/generated/TemplateRecords.h"

namespace game {

qlr::Vector3 RampBay::GetRaisedHoldPoint() const
{
    qlr::Vector3 point = GetHoldPoint();
    const float limit = RowValue(&CEntityContentTemplate::ZLimit);
    if (limit > point.z)
        point.z = limit;
    return point;
}

void RampBay::EnterWater(InteractiveEntity* unit)
{
    if (!BayUnitCalls::IsInWater(unit))
        BayUnitCalls::SetWaterMode(unit, true, true);
}

void RampBay::BeginDeploy(InteractiveEntity* unit)
{
    HangarBay::BeginDeploy(unit);
    PlaceUnit(GetHoldPoint(), GetHeading());
}

bool RampBay::StepSettle()
{
    if (InteractiveEntity* unit = GetUnit())
        BayUnitCalls::PrepareForBay(unit);
    return true;
}

bool RampBay::StepHold()
{
    if (GetUnit())
        PlaceUnit(GetHoldPoint(), GetHeading());
    return true;
}

bool RampBay::StepDeployOpen()
{
    InteractiveEntity* unit = GetUnit();
    if (unit)
        BayUnitCalls::PrepareForBay(unit);
    OpenDoor();
    m_eventFlags |= EventVehicleDeploying;
    if (unit)
        unit->SetVisible(true);
    return true;
}

bool RampBay::StepDeployRelease()
{
    InteractiveEntity* unit = GetUnit();
    if (!unit)
        return IsDoorOpen();
    qlr::Vector3 point = GetHoldPoint();
    const float limit = RowValue(&CEntityContentTemplate::ZLimit);
    if (limit > point.z) {
        EnterWater(unit);
        point.z = limit;
    }
    PlaceUnit(point, GetHeading());
    if (!IsDoorOpen())
        return false;
    unit->SetVisible(true);
    BayUnitCalls::SetAmphibious(unit, true);
    Release(RadioDeployed, true);
    return true;
}

bool RampBay::StepDeployRun(float dt)
{
    m_timer += dt;
    if (!(m_timer > RowValue(&CEntityContentTemplate::IdleOnDeploy)))
        return false;
    m_timer = 0.0f;
    return true;
}

bool RampBay::StepDockOpen()
{
    if (InteractiveEntity* unit = GetUnit())
        BayUnitCalls::PrepareForBay(unit);
    return true;
}

bool RampBay::StepDockWait(float)
{
    if (InteractiveEntity* unit = GetUnit()) {
        m_start = unit->GetOrigin();
        m_span = AngleValue::Delta(AngleValue::Normalised(GetBayHeading()), AngleValue::Normalised(unit->GetHeading()));
    }
    m_timer = 0.0f;
    return true;
}

bool RampBay::StepDockRun(float dt)
{
    m_timer += dt;
    if (GetUnit()) {
        const float idle = RowValue(&CEntityContentTemplate::IdleOnDock);
        const float share = idle > 0.0f ? m_timer / idle : 1.0f;
        const qlr::Vector3 anchor = GetAnchorPoint();
        const qlr::Vector3 target(anchor.x, anchor.y, RowValue(&CEntityContentTemplate::ZLimit));
        // Past IdleOnDock the movement keeps going along the same line until
        // the docking ends at IdleOnDeploy.
        PlaceUnit(m_start + (target - m_start) * share, GetHeading() + (1.0f - share) * m_span);
    }
    if (!(m_timer > RowValue(&CEntityContentTemplate::IdleOnDeploy)))
        return false;
    m_timer = 0.0f;
    CloseDoor();
    if (IsLoud())
        m_eventFlags |= EventVehicleDocked;
    return true;
}

bool RampBay::StepDockClose()
{
    if (InteractiveEntity* unit = GetUnit()) {
        const qlr::Vector3 hold = GetHoldPoint();
        const float limit = RowValue(&CEntityContentTemplate::ZLimit);
        if (IsLoud() && limit < hold.z && BayUnitCalls::IsInWater(unit)) {
            BayUnitCalls::SetWaterMode(unit, false, true);
            BayUnitCalls::SetAmphibious(unit, false);
        }
        PlaceUnit(GetRaisedHoldPoint(), GetHeading());
    }
    if (!IsDoorClosed())
        return false;
    AnnounceDocked(IsLoud() ? RadioDocked : -1);
    if (InteractiveEntity* unit = GetUnit())
        Settle(unit);
    return true;
}

void RampBay::SetForceLOD(bool on)
{
    ForceLevelOfDetail(on);
}

void RampBay::SetUnitSolid(bool on)
{
    SetHeldUnitSolid(on);
}

qlr::Vector3 RampBay::GetApproachPoint()
{
    const float h = GetBayHeading();
    const float side = m_order > 1 ? -1.0f : 1.0f;
    const bool shortLeg = m_order != 0 && m_order != 3;
    const float leg = shortLeg ? 512.0f : 1024.0f;
    const float turn = shortLeg ? 20.0f : 15.0f;
    const qlr::Vector3 p1 =
        GetAnchorPoint() + qlr::Vector3(leg * std::cos(h * DegToRad), leg * std::sin(h * DegToRad), 0.0f);
    const float turned = AngleValue::Normalised(h + turn * side);
    return p1 + qlr::Vector3(2048.0f * std::cos(turned * DegToRad), 2048.0f * std::sin(turned * DegToRad), 0.0f);
}

void RampBay::DockInstantly(InteractiveEntity* unit)
{
    DockAtOnce(unit);
}

void RampBay::DeployInstantly(const qlr::Vector3& point, float heading)
{
    DeployAtOnce(point, heading, 1.0f, false);
}

} // namespace game
