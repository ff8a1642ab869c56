#include "AILib/RizirHooverAction.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "AILib/ActionRequests.h"

void RizirHooverAction::Start()
{
    IdleAction::Start();
    m_circling = true;
    Object* owner = actionrequests::OwnerOf(*this);
    if (!owner)
        return;
    const qlr::Vector3 forward = owner->GetTransform()[1];
    m_centre = actionrequests::PositionOf(owner) + forward * kRadius;
    NavHeightSource* heights = actionrequests::HeightSource();
    m_centre.z = heights ? heights->GetHeight(m_centre, kMinHeight, owner, false) : kMinHeight;
    if (tideai::AIUnitFace* unit = actionrequests::UnitOf(owner))
        unit->AutoAdjustFlightLevel(true);
}

void RizirHooverAction::Stop()
{
    IdleAction::Stop();
    m_circling = false;
    if (tideai::AIUnitFace* unit = actionrequests::UnitOf(actionrequests::OwnerOf(*this)))
        unit->AutoAdjustFlightLevel(false);
}

void RizirHooverAction::Update(float timeSlice)
{
    Object* owner = actionrequests::OwnerOf(*this);
    MoveTarget* request = actionrequests::MotionRequest(owner);
    if (!request)
        return;
    request->SetActionArea(m_idlePoint, std::numeric_limits<float>::max());
    const tideai::AIUnitFace* unit = actionrequests::UnitOf(owner);
    if (m_hoverDisabled || (unit && unit->IsHumanOwned()))
        return;
    request->SetUsePath(false);
    const qlr::Vector3 at = actionrequests::PositionOf(owner);
    const qlr::Vector3 d = at - m_centre;
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    m_bearing = std::atan2(d.y, d.x) - kLeadDegrees * std::numbers::pi_v<float> / 180.0f;
    if (m_bearing < 0.0f)
        m_bearing += kTwoPi;
    qlr::Vector3 goal(m_centre.x + kRadius * std::cos(m_bearing), m_centre.y + kRadius * std::sin(m_bearing),
                      m_centre.z);
    if (at.z - goal.z > kDescentRate)
        goal.z = at.z - kDescentRate * timeSlice;
    request->SetPoint(goal);
    request->MarkWritten(false);
}

std::unique_ptr<UnitAction> RizirHooverAction::Clone() const
{
    auto copy = std::make_unique<RizirHooverAction>();
    copy->m_centre = m_centre;
    return copy;
}

void RizirHooverAction::Write(qlr::SerializeOutputAdapter& out) const
{
    IdleAction::Write(out);
    out.WriteBool(m_circling);
    out.WriteBool(m_hoverDisabled);
    out.WriteFloat(m_bearing);
    out.WriteVector3(m_centre);
}

void RizirHooverAction::Read(qlr::SerializeInputAdapter& in)
{
    IdleAction::Read(in);
    m_circling = in.ReadBool();
    m_hoverDisabled = in.ReadBool();
    m_bearing = in.ReadFloat();
    in.ReadVector3(m_centre);
}
