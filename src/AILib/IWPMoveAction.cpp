#include "AILib/IWPMoveAction.h"

#include "AILib/ActionRequests.h"

void IWPMoveAction::Update(float timeSlice)
{
    WPMoveAction::Update(timeSlice);
    if (MoveTarget* request = actionrequests::MotionRequest(actionrequests::OwnerOf(*this)))
        request->SetUsePath(false);
}
