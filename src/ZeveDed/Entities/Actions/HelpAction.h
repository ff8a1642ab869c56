// Help an ally: when the agent is ready, it takes a position among those
// the ally offers (within 15000, else the ally's stored ones) through its
// navigation and aims its attack component there; without any the action
// fails. It runs while the ally stands and it has not failed.
#pragma once

#include "ZeveDed/Entities/Actions/AgentAction.h"

namespace game {

class HelpAction : public AgentAction {
public:
    static constexpr float kHelpRange = 15000.0f;

    HelpAction() : AgentAction(5) {}
    explicit HelpAction(ReferenceAnchor* ally) : AgentAction(5) { m_target.Set(ally); }

    bool IsDone() override { return !m_target || m_failed != 0; }
    void Update(float timeSlice) override;
    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<HelpAction>(m_target.Get()); }
    void CollectReferences(std::vector<SavedReference>& out) const override
    {
        if (m_target)
            out.push_back({TAG_AIOBJECT, m_target.Get()});
    }
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetTypeName() const override { return "HelpAction"; }
    bool GetWaypoints(std::vector<qlr::Vector3>& points) override;
    qlr::Vector3 GetDestination() override;

    bool HasFailed() const { return m_failed != 0; }

private:
    TrackingRef<ReferenceAnchor> m_target;
    std::uint8_t m_failed = 0;
};

} // namespace game
