// The Rizir's last flight pilot. A goal straight above or below a Rizir
// flying faster than 128 across would have it stop and turn on the spot;
// instead it departs along its flight line, aiming 320 behind itself, until
// it slows to 64 or turns back. Otherwise the throttle follows how well the
// Rizir faces its goal (a crawl below 0.4, or below 0.9 within 320 of the
// next point; beyond that a ramp that passes 1 and is not clamped). A goal
// that leads the Rizir out of its carrier's telemetry range (less a margin
// of 2400) slows it, and 1200 further out it is dropped. A goal outside the
// request's action area is pulled onto the area's edge.
#pragma once

#include <cstdint>

#include "AILib/UnitAI/MotionModifier.h"
#include "math/qlr_vector.h"

class AircraftPilotFace;
class Object;

class RizirApproachPilot : public MotionModifier {
public:
    // Squared horizontal speeds that start and end a departure.
    static constexpr float kLatchSpeedSq = 128.0f * 128.0f;
    static constexpr float kUnlatchSpeedSq = 64.0f * 64.0f;
    static constexpr float kDepartureOffset = 320.0f;
    static constexpr float kApproachRadius = 320.0f;
    static constexpr float kFacingNear = 0.9f;
    static constexpr float kFacingFar = 0.4f;
    static constexpr float kCrawl = 0.05f;
    static constexpr float kRamp = 2.5f;
    static constexpr float kCarrierMargin = 2400.0f;
    static constexpr float kCarrierDrop = 1200.0f;
    static constexpr float kSlow = 0.3f;

    // Both outlive the pilot.
    RizirApproachPilot(Object& object, const AircraftPilotFace& unit);

    void Apply(ChannelOwner& object, MotionGoal& goal, MotionFacing& facing, qlr::Vector3& orientation,
               float timeSlice) override;

    // The throttle factor for a facing k (the dot product of the direction
    // to face and the nose), near the next point or not.
    static float FacingFactor(float k, bool nearNextPoint);

    bool IsLatched() const { return m_latched != 0; }
    const qlr::Vector3& GetLatchDirection() const { return m_latchDirection; }

private:
    void KeepNearCarrier(MotionGoal& goal, MotionFacing& facing, const qlr::Vector3& position) const;
    void KeepInActionArea(ChannelOwner& object, MotionGoal& goal) const;

    Object* m_object;
    const AircraftPilotFace* m_unit;
    std::uint8_t m_latched = 0;
    qlr::Vector3 m_latchDirection{0.0f, 0.0f, 0.0f};
};
