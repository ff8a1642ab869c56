// Move the agent to a target point: the start takes a request token (none,
// -1, until then) and registers it; each update sends the movement
// component to the point with the token until the token's arrival marks
// the move done. The waypoints are the agent's path while active, else the
// point. A move that ends before it arrived drops its token.
#pragma once

#include "ZeveDed/Entities/Actions/ApproachAction.h"

namespace game {

class WPMoveAction : public ApproachAction {
public:
    static constexpr int kKind = 1;

    WPMoveAction() : WPMoveAction(qlr::Vector3(0.0f, 0.0f, 0.0f)) {}
    explicit WPMoveAction(const qlr::Vector3& target) : ApproachAction(kKind), m_target(target) {}

    void OnAdded() override { TakeAndRegisterToken(); }
    bool IsDone() override { return m_done != 0; }
    void Stop() override;
    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<WPMoveAction>(m_target); }
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetTypeName() const override { return "WPMoveAction"; }

    const qlr::Vector3& GetTarget() const { return m_target; }

protected:
    qlr::Vector3 GetApproachPoint() override { return m_target; }
    // Arriving is all a move does.
    void FinalAct() override {}

private:
    qlr::Vector3 m_target;
};

} // namespace game
