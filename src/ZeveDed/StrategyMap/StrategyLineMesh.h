// One straight line on the strategic map: a quad along the segment from
// start to end, widened on screen by its material (the vertices carry the
// sideways offsets), either centred on the segment or on one side of it.
// It is built only when its parameters change.
#pragma once

#include "ZeveDed/StrategyMap/VStrategyObject.h"
#include "math/qlr_vector.h"

namespace strategymap {

class StrategyLineMesh : public VStrategyObject {
public:
    explicit StrategyLineMesh(const char* materialName) : VStrategyObject(materialName) {}

    // The quad from start to end, of startWidth at the start and endWidth
    // at the end; one-sided it lies on the left of the segment (as seen
    // along it with y up) at the full widths, otherwise it is centred on it
    // at half of each. Nothing changes when the parameters equal the stored
    // ones (compared exactly) and the call is not forced.
    void SetLine(qlr::Entity* entity, const qlr::Vector2& start, const qlr::Vector2& end, float startWidth,
                 float endWidth, bool oneSided, bool force);
    void SetCenteredLine(qlr::Entity* entity, const qlr::Vector2& start, const qlr::Vector2& end, float startWidth,
                         float endWidth)
    {
        SetLine(entity, start, end, startWidth, endWidth, false, false);
    }
    void SetOneSidedLine(qlr::Entity* entity, const qlr::Vector2& start, const qlr::Vector2& end,
                         float startWidth, float endWidth)
    {
        SetLine(entity, start, end, startWidth, endWidth, true, false);
    }

    void Rebuild() override;
    // A line takes its parameters through SetLine only: this form sets
    // nothing.
    void Set(qlr::Entity*, float, float, float) override {}

    const qlr::Vector2& GetStart() const { return m_start; }
    const qlr::Vector2& GetEnd() const { return m_end; }
    bool IsOneSided() const { return m_oneSided; }

private:
    qlr::Vector2 m_start = qlr::Vector2(1000000.0f, 1000000.0f);
    qlr::Vector2 m_end = qlr::Vector2(1000000.0f, 1000000.0f);
    float m_startWidth = 0.0f;
    float m_endWidth = 0.0f;
    bool m_oneSided = false;
};

} // namespace strategymap
