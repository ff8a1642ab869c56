// Turn the agent to a direction: the movement component faces it, and the
// action finishes once the agent's first axis lies within the turn's
// cosine of it.
#pragma once

#include "ZeveDed/Entities/Actions/UnitAction.h"

namespace game {

class TurnAction : public UnitAction {
public:
    // The cosine beyond which the agent faces the direction.
    static constexpr float kFacingCosine = 0.985f;

    TurnAction() : UnitAction(0), m_direction(0.0f, 0.0f, 0.0f) {}
    explicit TurnAction(const qlr::Vector3& direction) : UnitAction(5), m_direction(direction) {}

    bool IsFinished() override;
    void Update() override;
    std::unique_ptr<UnitAction> Clone() const override;
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetClassName() const override { return "TurnAction"; }
    bool CollectWaypoints(std::vector<qlr::Vector3>&) override { return false; }
    qlr::Vector3 GetTargetPosition() override;

    const qlr::Vector3& GetDirection() const { return m_direction; }

private:
    qlr::Vector3 m_direction;
};

} // namespace game
