#include "AILib/UnitAI/UnitAction.h"

#include "AILib/UnitAI/ActionPlan.h"
#include "AILib/UnitAI/ChannelOwner.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MoveTarget.h"

void UnitAction::Start()
{
    AIGoal::Start();
    if (MoveTarget* request = GetMoveTarget())
        request->RequestNewPath();
}

void UnitAction::Read(qlr::SerializeInputAdapter& in)
{
    ReadGoal(in);
}

void UnitAction::Write(qlr::SerializeOutputAdapter& out) const
{
    WriteGoal(out);
}

bool UnitAction::GetWaypoints(std::vector<qlr::Vector3>&)
{
    return false;
}

qlr::Vector3 UnitAction::GetDestination()
{
    return qlr::Vector3(0.0f, 0.0f, 0.0f);
}

ChannelOwner* UnitAction::GetOwner() const
{
    return m_plan ? m_plan->GetActionOwner() : nullptr;
}

int UnitAction::NewTicket()
{
    return m_plan ? m_plan->NewTicket() : -1;
}

MoveTarget* UnitAction::GetMoveTarget() const
{
    ChannelOwner* owner = GetOwner();
    ControlChannel* channel = owner ? owner->GetChannel(0) : nullptr;
    return channel ? dynamic_cast<MoveTarget*>(channel->GetInput()) : nullptr;
}
