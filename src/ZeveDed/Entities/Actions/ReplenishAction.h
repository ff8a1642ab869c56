// Go to a supplier and be served there: the supplier's supply interface
// decides what it gives (kind 2 health, 1 the second supply level, 0 the
// equipment); the unit stays still while served and the action ends when
// what it came for is full, when the supplier stops serving, or when the
// unit leaves the service.
#pragma once

#include "ZeveDed/Entities/Actions/ApproachAction.h"

namespace game {

class ReplenishAction : public ApproachAction {
public:
    ReplenishAction() : ApproachAction(7) {}
    explicit ReplenishAction(ReferenceAnchor* supplier) : ApproachAction(7) { m_target.Set(supplier); }

    void OnAdded() override;
    bool IsDone() override;
    void Stop() override;
    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<ReplenishAction>(m_target.Get()); }
    void CollectReferences(std::vector<SavedReference>& out) const override
    {
        for (const TrackingRef<ReferenceAnchor>* held : {&m_target, &m_agentEntity})
            if (*held)
                out.push_back({TAG_INSTANCE, held->Get()});
    }
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetTypeName() const override { return "ReplenishAction"; }

    std::uint32_t GetSupplyKind() const { return m_supplyKind; }

private:
    qlr::Vector3 GetApproachPoint() override;
    void FinalAct() override;

    TrackingRef<ReferenceAnchor> m_target;
    TrackingRef<ReferenceAnchor> m_agentEntity;
    std::uint32_t m_supplyKind = 2;
};

} // namespace game
