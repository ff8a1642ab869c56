// The direct route following: a RouteFollowAction that steers straight at
// the route's points without path finding.
#pragma once

#include "AILib/RouteFollowAction.h"

class IRouteFollowAction : public RouteFollowAction {
public:
    IRouteFollowAction() = default;
    IRouteFollowAction(RouteInst* route, bool forward, bool extraFlag, RouteNode* startNode, RouteNode* endNode)
        : RouteFollowAction(route, forward, extraFlag, startNode, endNode)
    {
    }

    void Update(float timeSlice) override;
    const char* GetTypeName() const override { return "IRouteFollowAction"; }

protected:
    std::unique_ptr<RouteFollowAction> MakeSibling() const override;
};
