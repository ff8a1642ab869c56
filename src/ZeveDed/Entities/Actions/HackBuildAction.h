// Go to a building and build it (when the building takes the unit as its
// builder) or hack it; a building with a supply interface serves the unit
// instead. The unit stands still meanwhile. The action runs while the
// building is in the state its mode waits in (1 building, 2 otherwise).
#pragma once

#include "ZeveDed/Entities/Actions/ApproachAction.h"

namespace game {

class HackBuildAction : public ApproachAction {
public:
    HackBuildAction() : ApproachAction(6) {}
    explicit HackBuildAction(ReferenceAnchor* building) : ApproachAction(6) { m_target.Set(building); }

    void OnAdded() override;
    bool IsDone() override;
    void Stop() override;
    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<HackBuildAction>(m_target.Get()); }
    void CollectReferences(std::vector<SavedReference>& out) const override
    {
        for (const TrackingRef<ReferenceAnchor>* held : {&m_target, &m_agentEntity})
            if (*held)
                out.push_back({TAG_INSTANCE, held->Get()});
    }
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetTypeName() const override { return "HackBuildAction"; }

    bool IsByOwner() const { return m_byOwner; }

private:
    qlr::Vector3 GetApproachPoint() override;
    void FinalAct() override;

    TrackingRef<ReferenceAnchor> m_target;
    TrackingRef<ReferenceAnchor> m_agentEntity;
    bool m_byOwner = false;
};

} // namespace game
