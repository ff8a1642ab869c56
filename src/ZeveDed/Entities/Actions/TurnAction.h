// Turn the agent to a direction: the movement component faces it, and the
// action finishes once the agent's first axis lies within the turn's
// cosine of it.
#pragma once

#include "ZeveDed/Entities/Actions/AgentAction.h"

namespace game {

class TurnAction : public AgentAction {
public:
    // The cosine beyond which the agent faces the direction.
    static constexpr float kFacingCosine = 0.985f;

    TurnAction() : AgentAction(5), m_direction(0.0f, 0.0f, 0.0f) {}
    explicit TurnAction(const qlr::Vector3& direction) : AgentAction(5), m_direction(direction) {}

    bool IsDone() override;
    void Update(float timeSlice) override;
    std::unique_ptr<UnitAction> Clone() const override;
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetTypeName() const override { return "TurnAction"; }
    bool GetWaypoints(std::vector<qlr::Vector3>&) override { return false; }
    qlr::Vector3 GetDestination() override;

    const qlr::Vector3& GetDirection() const { return m_direction; }

private:
    qlr::Vector3 m_direction;
};

} // namespace game
