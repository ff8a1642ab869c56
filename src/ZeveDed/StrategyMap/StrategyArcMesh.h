// One arc of a ring on the strategic map: radius - width .. radius + width
// from one angle to another (degrees), segments by the density (one per
// 4 x density degrees of the span). Built only when its parameters change.
#pragma once

#include "ZeveDed/StrategyMap/VStrategyObject.h"

namespace strategymap {

class StrategyArcMesh : public VStrategyObject {
public:
    explicit StrategyArcMesh(const char* materialName) : VStrategyObject(materialName) {}

    // Nothing changes when the five equal the stored ones (exactly) and the
    // call is not forced.
    void SetArc(qlr::Entity* entity, float radius, float width, float fromAngle, float toAngle, float density,
                bool force);
    void Rebuild() override { SetArc(nullptr, m_radius, m_width, m_from, m_to, m_density, true); }
    // An arc takes its parameters through SetArc only: this form sets
    // nothing.
    void Set(qlr::Entity*, float, float, float) override {}

private:
    float m_radius = 0.0f;
    float m_width = 0.0f;
    float m_from = 0.0f;
    float m_to = 0.0f;
    float m_density = 0.0f;
};

} // namespace strategymap
