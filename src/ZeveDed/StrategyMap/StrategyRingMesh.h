// A full ring on the strategic map in world units: outer radius r, inner
// radius r - width (1 when that is not positive), segments by the density
// (one per 4 x density degrees). Built only when its parameters change.
#pragma once

#include "ZeveDed/StrategyMap/VStrategyObject.h"
#include "math/qlr_vector.h"

namespace strategymap {

class StrategyRingMesh : public VStrategyObject {
public:
    explicit StrategyRingMesh(const char* materialName) : VStrategyObject(materialName) {}

    // Nothing changes when the three equal the stored ones (exactly) and
    // the call is not forced.
    void SetRing(qlr::Entity* entity, float radius, float width, float density, bool force);
    // (radius, width, density), not forced.
    void Set(qlr::Entity* entity, float radius, float width, float density) override
    {
        SetRing(entity, radius, width, density, false);
    }
    void Rebuild() override { SetRing(nullptr, m_radius, m_width, m_density, true); }
    // Where a marker sits on the ring: its centre.
    qlr::Vector2 GetAnchor(int) const { return qlr::Vector2(0.0f, 0.0f); }

    float GetRadius() const { return m_radius; }
    float GetWidth() const { return m_width; }
    float GetDensity() const { return m_density; }

private:
    float m_radius = 0.0f;
    float m_width = 0.0f;
    float m_density = 0.0f;
};

} // namespace strategymap
