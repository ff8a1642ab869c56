// Stand-in: the assist action of the player's control code (action kind 5)
// on the AI object it assists, until that code lands. It keeps the object
// and runs while the object stands; it steers nothing itself. A save keeps
// only the action's common part, so a restored one has no object and ends
// at once.
#pragma once

#include "ZeveDed/Entities/Actions/AgentAction.h"

namespace game {

class AssistAction : public AgentAction {
public:
    static constexpr int Kind = 5;

    AssistAction() : AgentAction(Kind) {}
    explicit AssistAction(ReferenceAnchor* assisted) : AgentAction(Kind) { m_assisted.Set(assisted); }

    bool IsDone() override { return !m_assisted; }
    void Update(float) override {}
    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<AssistAction>(m_assisted.Get()); }
    const char* GetTypeName() const override { return "AssistAction"; }
    bool GetWaypoints(std::vector<qlr::Vector3>&) override { return false; }
    qlr::Vector3 GetDestination() override { return qlr::Vector3(0.0f, 0.0f, 0.0f); }

    ReferenceAnchor* GetAssisted() const { return m_assisted.Get(); }

private:
    TrackingRef<ReferenceAnchor> m_assisted;
};

} // namespace game
