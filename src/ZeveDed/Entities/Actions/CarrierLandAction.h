// Fly or drive back to the carrier of the unit's player and be taken in:
// a Rizir lands on its slot's landing position, a Roridu stops 320 in
// front of it (slots 5 and 7) or behind it (the others). Any other unit,
// or one without a strategy record or carrier, fails at once. On arrival
// the carrier is asked, through the game's deferred calls, to take the
// unit in; the action then counts as over.
#pragma once

#include "ZeveDed/Entities/Actions/AgentAction.h"

namespace game {

class CarrierLandAction : public AgentAction {
public:
    static constexpr float kRoriduOffset = 320.0f;

    CarrierLandAction() : AgentAction(3), m_landing(0.0f, 0.0f, 0.0f) {}

    void OnAdded() override;
    bool IsDone() override;
    bool IsActive() override { return true; }
    void Update(float timeSlice) override;
    void Stop() override;
    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<CarrierLandAction>(); }
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetTypeName() const override { return "CarrierLandAction"; }
    bool GetWaypoints(std::vector<qlr::Vector3>& points) override;
    qlr::Vector3 GetDestination() override;

    bool HasFailed() const { return m_failed; }
    bool IsAsRizir() const { return m_asRizir; }
    const qlr::Vector3& GetLandingPoint() const { return m_landing; }
    std::uint32_t GetToken() const { return m_token; }

private:
    void ComputeLandingPoint();

    bool m_asRizir = false;
    bool m_failed = false;
    qlr::Vector3 m_landing;
    std::uint32_t m_token = NO_TOKEN;
};

} // namespace game
