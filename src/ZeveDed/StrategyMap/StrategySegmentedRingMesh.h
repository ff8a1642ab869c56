// A ring on the strategic map cut into arcs, in one of seven styles by
// where its gaps lie (degrees, counter-clockwise from +x): 0 the full ring,
// 1 one gap at 180, 2 gaps at 0 and 180, 3 gaps at 0, 90 and 180, 4 gaps at
// 0, 90, 180 and 270, 5 one gap at 90, 6 one gap at 0. The ring spans
// radius - width .. radius + width; each gap is `gap` degrees wide, at most
// 88. Built only when its parameters change.
#pragma once

#include <cstdint>

#include "ZeveDed/StrategyMap/VStrategyObject.h"
#include "math/qlr_vector.h"

namespace strategymap {

class StrategySegmentedRingMesh : public VStrategyObject {
public:
    static constexpr float DefaultGap = 30.0f;
    static constexpr float MaxHalfGap = 44.0f;

    StrategySegmentedRingMesh(const char* materialName, std::int32_t style)
        : VStrategyObject(materialName), m_style(style)
    {
    }

    // Nothing changes when the four equal the stored ones (exactly) and the
    // call is not forced. A style above 6 builds nothing.
    void SetRing(qlr::Entity* entity, float radius, float width, float gap, float density, bool force);
    void SetRingWithGap(qlr::Entity* entity, float radius, float width, float gap, float density)
    {
        SetRing(entity, radius, width, gap, density, false);
    }
    // (radius, width, density) with the default gap, not forced.
    void Set(qlr::Entity* entity, float radius, float width, float density) override
    {
        SetRing(entity, radius, width, DefaultGap, density, false);
    }
    void Rebuild() override { SetRing(nullptr, m_radius, m_width, m_gap, m_density, true); }
    // Marker i sits at i x 90 degrees on the middle of the ring's inner half.
    qlr::Vector2 GetAnchor(int index) const;

    std::int32_t GetStyle() const { return m_style; }
    float GetRadius() const { return m_radius; }
    // The half-gap of the last build, in degrees.
    float GetHalfGap() const { return m_halfGap; }

private:
    std::int32_t m_style;
    float m_radius = 0.0f;
    float m_width = 0.0f;
    float m_gap = 0.0f;
    float m_density = 1.0f;
    float m_halfGap = 0.0f;
};

} // namespace strategymap
