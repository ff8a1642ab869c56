// The players' group orders as the game's units carry them out: a dispatch
// is the unit's own order entry (IssueCommand, the member's index as its
// spacing, no formation), holding and continuing suspend and resume the
// unit's plan, an assist and the way back to the carrier are the unit's
// orders, the ground's height is the AI's, a unit is ready when its AI has
// nothing left to do, and a Roridu keeps the building it waits to capture
// and starts the capture with the capture item when it is offered.
#pragma once

#include "ZeveDed/Strategy/UnitOrders.h"

class EntityUnitOrders : public UnitOrders {
public:
    void Dispatch(game::InteractiveEntity* unit, int kind, qlr::Entity* target, bool queue, bool report,
                  const qlr::Vector3& point, int index) override;
    bool HasAI(game::InteractiveEntity* unit) const override;
    bool HasOrder(game::InteractiveEntity* unit) const override;
    bool IsHolding(game::InteractiveEntity* unit) const override;
    void Hold(game::InteractiveEntity* unit) override;
    void Continue(game::InteractiveEntity* unit) override;
    void Assist(game::InteractiveEntity* unit, game::InteractiveEntity* leader) override;
    void SendToCarrier(game::InteractiveEntity* unit, bool flag) override;
    // 0 where the AI knows no ground.
    float GroundHeight(const qlr::Vector3& point) const override;
    bool IsReady(game::InteractiveEntity* unit) const override;
    // A Roridu takes a building (0); anything else is refused (-1).
    int TakeCaptureTarget(game::InteractiveEntity* unit, game::GameEntity* building) override;
    bool StartCapture(game::InteractiveEntity* unit, game::GameEntity* building) override;
};
