// Leave the carrier: the first update asks the carrier of the unit's
// player to deploy the unit's slot, once; the unit's own undocking test
// finishes the action.
#pragma once

#include "ZeveDed/Entities/Actions/AgentAction.h"

namespace game {

class UndockAction : public AgentAction {
public:
    UndockAction() : AgentAction(4) {}

    bool IsDone() override;
    bool IsActive() override { return true; }
    void Update(float timeSlice) override;
    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<UndockAction>(); }
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetTypeName() const override { return "UndockAction"; }
    bool GetWaypoints(std::vector<qlr::Vector3>&) override { return false; }
    qlr::Vector3 GetDestination() override { return qlr::Vector3(0.0f, 0.0f, 0.0f); }

    bool IsPending() const { return m_pending; }

private:
    bool m_pending = true;
};

} // namespace game
