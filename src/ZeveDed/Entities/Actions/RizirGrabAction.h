// A Rizir flies to a cargo entity and grabs it: it slows down within 3200
// of the cargo and grabs it at once within 160 when the heights differ by
// less than 1024. Finished once the hook holds the cargo, or when the
// cargo goes.
#pragma once

#include "ZeveDed/Entities/Actions/AgentAction.h"

namespace game {

class RizirGrabAction : public AgentAction {
public:
    static constexpr float kSlowDistance = 3200.0f;
    static constexpr float kGrabDistance = 160.0f;
    static constexpr float kGrabHeight = 1024.0f;

    RizirGrabAction() : AgentAction(1) {}
    explicit RizirGrabAction(ReferenceAnchor* cargo) : AgentAction(1) { m_target.Set(cargo); }

    bool IsDone() override;
    void Update(float timeSlice) override;
    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<RizirGrabAction>(m_target.Get()); }
    void CollectReferences(std::vector<SavedReference>& out) const override
    {
        if (m_target)
            out.push_back({TAG_INSTANCE, m_target.Get()});
    }
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetTypeName() const override { return "RizirGrabAction"; }
    bool GetWaypoints(std::vector<qlr::Vector3>& points) override;
    qlr::Vector3 GetDestination() override;

    // The speed factor at a distance from the cargo (1 beyond the slowing
    // distance, where the factor is left as it is).
    static float SpeedFactorAt(float distance);

private:
    TrackingRef<ReferenceAnchor> m_target;
};

} // namespace game
