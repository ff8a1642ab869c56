#include "ZeveDed/Entities/Interactive/Units/LiftBay.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Core/AngleValue.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/BayUnitCalls.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "datalib/generated/TemplateRecords.h"

namespace game {

namespace {

qlr::Vector3 Same(float v)
{
    return qlr::Vector3(v, v, v);
}

const qlr::Vector3 NoAngles(0.0f, 0.0f, 0.0f);

} // namespace

float LiftBay::DockTimeFactor(float distance, float turn)
{
    const float fD = distance > 128.0f ? 2.0f : (distance > 64.0f ? 1.5f : 1.0f);
    // The turn is signed: only a turn the positive way past 90 counts.
    const float fA = turn > 90.0f ? 1.5f : 1.0f;
    return std::sqrt(fA * fA + fD * fD);
}

void LiftBay::BeginDeploy(InteractiveEntity* unit)
{
    HangarBay::BeginDeploy(unit);
    PlaceUnit(GetHoldPoint(), GetHeading());
}

void LiftBay::PoseDown()
{
    BayUnitCalls::SetBayPose(GetUnit(), {GetLaunchPoint(false), NoAngles, 0.0f, 0.0f, 0.0f, false, false});
}

bool LiftBay::StepSettle()
{
    if (InteractiveEntity* unit = GetUnit()) {
        BayUnitCalls::PrepareForBay(unit);
        PoseDown();
    }
    return true;
}

bool LiftBay::StepHold()
{
    if (GetUnit()) {
        PlaceUnit(GetAnchorPoint(), GetHeading());
        PoseDown();
    }
    return true;
}

bool LiftBay::StepDeployOpen()
{
    OpenDoor();
    m_highSpeed = false;
    GameEntity* owner = GetOwnerEntity();
    if (owner && owner->GetPhysics() && owner->CanReportSpeed())
        m_highSpeed = RowValue(&CEntityContentTemplate::DeploySpeedHigh) < owner->GetSpeed();
    m_eventFlags |= EventAircraftDeploying;
    if (InteractiveEntity* unit = GetUnit()) {
        unit->SetVisible(true);
        const float heading = GetHeading();
        PlaceUnit(GetAnchorPoint(), heading);
        BayUnitCalls::SetRestPoint(unit, GetAnchorPoint());
        BayUnitCalls::SetBayPose(unit,
                                 {GetLaunchPoint(true), Same(heading), heading, 0.0f, RowValue(&CEntityContentTemplate::IdleOnDeploy), false, false});
    }
    m_timer = 0.0f;
    return true;
}

bool LiftBay::StepDeployRelease()
{
    InteractiveEntity* unit = GetUnit();
    if (!unit)
        return IsDoorOpen();
    PlaceUnit(GetAnchorPoint(), GetHeading());
    PoseDown();
    if (!IsDoorOpen())
        return false;
    BayUnitCalls::FoldForBay(unit);
    BayUnitCalls::SetRestPoint(unit, GetAnchorPoint());
    return true;
}

bool LiftBay::StepDeployRun(float dt)
{
    const float idle = RowValue(&CEntityContentTemplate::IdleOnDeploy);
    m_timer = std::min(m_timer + dt, idle);
    InteractiveEntity* unit = GetUnit();
    if (unit) {
        const float heading = GetHeading();
        const float progress = idle > 0.0f ? m_timer / idle : 1.0f;
        BayUnitCalls::SetBayPose(unit, {GetLaunchPoint(false), Same(heading), heading, progress, idle, false, true});
        const CEntityContentTemplate* row = Row();
        qlr::Vector3 offset = NoAngles;
        if (row)
            offset = m_highSpeed ? qlr::Vector3(row->HighX, row->HighY, row->HighZ)
                                 : qlr::Vector3(row->LowX, row->LowY, row->LowZ);
        BayUnitCalls::SetRestPoint(unit, GetAnchorPoint(offset));
    }
    if (m_timer < idle)
        return false;
    if (unit) {
        BayUnitCalls::SetBayHold(unit, false);
        BayUnitCalls::UnfoldFromBay(unit);
    }
    m_timer = 0.0f;
    return true;
}

bool LiftBay::StepDeployEnd()
{
    InteractiveEntity* unit = GetUnit();
    if (!unit)
        return true;
    m_highSpeed = false;
    if (!BayUnitCalls::IsReadyForRelease(unit))
        return false;
    Release(RadioDeployed, false);
    return true;
}

bool LiftBay::StepDockOpen()
{
    m_timer = 0.0f;
    InteractiveEntity* unit = GetUnit();
    if (!unit)
        return true;
    BayUnitCalls::SetBayHold(unit, true);
    if (IsDoorOpen())
        return true;
    if (m_door && m_door->IsClosed())
        OpenDoor();
    return false;
}

bool LiftBay::StepDockWait(float dt)
{
    m_timer += dt;
    if (!(m_timer > RowValue(&CEntityContentTemplate::IdleBeforeDeploy)))
        return false;
    m_span = RowValue(&CEntityContentTemplate::IdleOnDock);
    if (InteractiveEntity* unit = GetUnit()) {
        BayUnitCalls::PrepareForBay(unit);
        BayUnitCalls::SetRestPoint(unit, unit->GetOrigin());
        const qlr::Vector3 d = GetAnchorPoint() - unit->GetOrigin();
        const float distance = d.Length();
        m_start = unit->GetAngles();
        const float turn = AngleValue::Delta(AngleValue::Normalised(unit->GetHeading()),
                                             AngleValue::Normalised(GetHeading()));
        m_span = RowValue(&CEntityContentTemplate::IdleOnDock) * DockTimeFactor(distance, turn);
    }
    m_timer = 0.0f;
    return true;
}

bool LiftBay::StepDockRun(float dt)
{
    m_timer += dt;
    if (InteractiveEntity* unit = GetUnit()) {
        const float progress = m_span > 0.0f ? 1.0f - m_timer / m_span : 0.0f;
        BayUnitCalls::SetBayPose(unit, {GetLaunchPoint(false), m_start, GetHeading(), progress, m_span, true, true});
    }
    if (!(m_timer > m_span))
        return false;
    m_timer = 0.0f;
    CloseDoor();
    m_eventFlags |= EventAircraftDocked;
    return true;
}

bool LiftBay::StepDockClose()
{
    InteractiveEntity* unit = GetUnit();
    if (unit) {
        SetLiftPose(false);
        PlaceUnit(GetAnchorPoint(), GetHeading());
    }
    if (!IsDoorClosed())
        return false;
    AnnounceDocked(RadioDocked);
    if ((unit = GetUnit()) != nullptr)
        Settle(unit);
    return true;
}

void LiftBay::SetLiftPose(bool raised)
{
    if (InteractiveEntity* unit = GetUnit()) {
        const float heading = GetHeading();
        BayUnitCalls::SetBayPose(unit, {GetLaunchPoint(raised), Same(heading), heading, 0.0f, 0.0f, true, false});
    }
}

void LiftBay::SetForceLOD(bool on)
{
    ForceLevelOfDetail(on);
}

void LiftBay::SetUnitSolid(bool on)
{
    SetHeldUnitSolid(on);
}

qlr::Vector3 LiftBay::GetApproachPoint()
{
    const float base = GetBayHeading();
    m_ownerHeading = base;
    const float turned = AngleValue::Normalised(m_order != 0 && m_order != 2 ? base - 45.0f : base + 45.0f);
    const qlr::Vector3 p0 = GetAnchorPoint();
    return p0 + qlr::Vector3(2048.0f * std::cos(turned * DegToRad), 2048.0f * std::sin(turned * DegToRad), 300.0f);
}

void LiftBay::DockInstantly(InteractiveEntity* unit)
{
    DockAtOnce(unit);
}

void LiftBay::DeployInstantly(const qlr::Vector3& point, float heading)
{
    DeployAtOnce(point, heading, RowValue(&CEntityContentTemplate::IdleOnDeploy), true);
}

} // namespace game
