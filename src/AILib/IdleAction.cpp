#include "AILib/IdleAction.h"

#include <limits>

#include "AILib/ActionRequests.h"

void IdleAction::Start()
{
    UnitAction::Start();
    Object* owner = actionrequests::OwnerOf(*this);
    m_idlePoint = actionrequests::PositionOf(owner);
    if (owner)
        owner->SetIdle(true);
}

void IdleAction::Stop()
{
    UnitAction::Stop();
    m_idlePoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    if (Object* owner = actionrequests::OwnerOf(*this))
        owner->SetIdle(false);
}

void IdleAction::Update(float)
{
    if (MoveTarget* request = actionrequests::MotionRequest(actionrequests::OwnerOf(*this)))
        request->SetActionArea(m_idlePoint, std::numeric_limits<float>::max());
}

std::unique_ptr<UnitAction> IdleAction::Clone() const
{
    auto copy = std::make_unique<IdleAction>();
    copy->m_idlePoint = m_idlePoint;
    return copy;
}

void IdleAction::Write(qlr::SerializeOutputAdapter& out) const
{
    UnitAction::Write(out);
    out.WriteVector3(m_idlePoint);
}

void IdleAction::Read(qlr::SerializeInputAdapter& in)
{
    UnitAction::Read(in);
    in.ReadVector3(m_idlePoint);
}
