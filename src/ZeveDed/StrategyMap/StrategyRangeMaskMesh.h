// The dark cover outside a range on the strategic map: the square of
// half-size h with a round hole of radius r (a 90-gon), drawn to dim what
// lies beyond the range. A change of radius below 1 unit (at the same
// half-size) keeps the geometry.
#pragma once

#include <cstdint>

#include "ZeveDed/StrategyMap/VStrategyObject.h"

namespace strategymap {

class StrategyRangeMaskMesh : public VStrategyObject {
public:
    static constexpr std::uint32_t CircleSegments = 90;

    explicit StrategyRangeMaskMesh(const char* materialName) : VStrategyObject(materialName) {}

    void SetMask(qlr::Entity* entity, float radius, float halfSize, bool force);
    // (radius, half-size); the third value is not used.
    void Set(qlr::Entity* entity, float radius, float halfSize, float) override
    {
        SetMask(entity, radius, halfSize, false);
    }
    void Rebuild() override { SetMask(nullptr, m_radius, m_halfSize, true); }

    float GetRadius() const { return m_radius; }
    float GetHalfSize() const { return m_halfSize; }

private:
    float m_radius = 0.0f;
    float m_halfSize = 0.0f;
};

} // namespace strategymap
