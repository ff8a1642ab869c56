// Attack a target (an AI object's entity), whole or one of its parts (-1:
// the whole). A target that is the agent itself, has no player or is not
// an enemy is dropped at the start, as is any target of a healer of AI
// type 3; the action finishes when the target goes, stops being an enemy
// or loses the part named.
#pragma once

#include "ZeveDed/Entities/Actions/AgentAction.h"

namespace game {

class AttackAction : public AgentAction {
public:
    AttackAction() : AgentAction(2) {}
    AttackAction(ReferenceAnchor* target, int part);

    void OnAdded() override;
    bool IsDone() override;
    void Update(float timeSlice) override;
    // A clone attacks the whole target.
    std::unique_ptr<UnitAction> Clone() const override;
    void CollectReferences(std::vector<SavedReference>& out) const override
    {
        if (m_target)
            out.push_back({TAG_AIOBJECT, m_target.Get()});
    }
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetTypeName() const override { return "AttackAction"; }
    bool GetWaypoints(std::vector<qlr::Vector3>& points) override;
    qlr::Vector3 GetDestination() override;

    // The target while it stands; null otherwise.
    ReferenceAnchor* GetTarget() const { return m_target.Get(); }
    int GetPart() const { return m_part; }

private:
    TrackingRef<ReferenceAnchor> m_target;
    int m_part = -1;
};

} // namespace game
