// The rotating sweep inside a carrier's range on the strategic map: a
// one-sided band from the centre outward that turns clockwise at 50
// degrees a second of strategy-world time times the strategic time factor,
// and the weight of a map point by where the sweep last passed it (1 right
// behind the line, falling off around the circle, x outside the range).
#pragma once

#include "ZeveDed/StrategyMap/StrategyTelemetry.h"
#include "math/qlr_matrix.h"

namespace game {

class StrategyRadarLine : public StrategyTelemetry {
public:
    static constexpr const char* MaterialName = "gui/strategic/radarline";
    // Degrees a second at a strategic time factor of 1.
    static constexpr float SweepSpeed = 50.0f;

    StrategyRadarLine(const qlr::Class* cls, const qlr::EntitySource* source);

    void CreateMeshes() override;
    // The band from (a, 0) to (b, 0), 0.33 a wide on one side.
    void SetSweepLength(float a, float b);
    // Turns the sweep by the frame's step and sets the matrix to the
    // parent's with the sweep's rotation.
    void Place(const qlr::Matrix43& parent) override;
    // The weight of p: the sweep's trail inside the range, blending to x
    // past the range's edge (over 5 % of this line's radius) and x beyond.
    float SweepFactor(const qlr::Vector3& p, float x) const;

    void SetSweepRadius(float radius) { m_sweepRadius = radius; }
    float GetSweepRadius() const { return m_sweepRadius; }
    float GetAngle() const { return m_angle; }

private:
    float m_sweepRadius = 0.0f;
    float m_angle = 0.0f;
    qlr::Matrix33 m_rotation = qlr::Matrix33::Identity();
};

} // namespace game
