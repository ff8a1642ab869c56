#include "AILib/IRouteFollowAction.h"

#include "AILib/ActionRequests.h"

void IRouteFollowAction::Update(float timeSlice)
{
    RouteFollowAction::Update(timeSlice);
    if (MoveTarget* request = actionrequests::MotionRequest(actionrequests::OwnerOf(*this)))
        request->SetUsePath(false);
}

std::unique_ptr<RouteFollowAction> IRouteFollowAction::MakeSibling() const
{
    return std::make_unique<IRouteFollowAction>(GetRoute(), IsForwardAtStart(), GetExtraFlag(), GetStartNode(),
                                                 GetEndNode());
}
