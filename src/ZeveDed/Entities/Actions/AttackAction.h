// Attack a target (an AI object's entity), whole or one of its parts (-1:
// the whole). A target that is the agent itself, has no player or is not
// an enemy is dropped at the start, as is any target of a healer of AI
// type 3; the action finishes when the target goes, stops being an enemy
// or loses the part named.
#pragma once

#include "ZeveDed/Entities/Actions/UnitAction.h"

namespace game {

class AttackAction : public UnitAction {
public:
    AttackAction() : UnitAction(2) {}
    AttackAction(ReferenceAnchor* target, int part);

    void Begin() override;
    bool IsFinished() override;
    void Update() override;
    // A clone attacks the whole target.
    std::unique_ptr<UnitAction> Clone() const override;
    void CollectReferences(std::vector<SavedReference>& out) const override
    {
        if (m_target)
            out.push_back({TAG_AIOBJECT, m_target.Get()});
    }
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetClassName() const override { return "AttackAction"; }
    bool CollectWaypoints(std::vector<qlr::Vector3>& points) override;
    qlr::Vector3 GetTargetPosition() override;

    // The target while it stands; null otherwise.
    ReferenceAnchor* GetTarget() const { return m_target.Get(); }
    int GetPart() const { return m_part; }

private:
    TrackingRef<ReferenceAnchor> m_target;
    int m_part = -1;
};

} // namespace game
