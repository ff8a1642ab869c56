// The points of a unit's planned route on the strategic map (map
// coordinates, at most 128) and the line strip built from them: a joint
// quad at every inner point, an arrow head at the last, the first segment
// split into the path's start and a transition, and ordinary segments
// after. The path line's texture is an atlas by v: joint 0.02-0.25, arrow
// 0.25-0.5, start 0.5-0.75, transition 0.75-0.8, segment 0.8-0.9.
#pragma once

#include <vector>

#include "ZeveDed/StrategyMap/StripRecord.h"
#include "math/qlr_vector.h"

namespace strategymap {

class StrategyPathData {
public:
    static constexpr int Capacity = 128;
    // A point within this squared distance of the last one adds nothing.
    static constexpr float SamePointSq = 0.001f;

    virtual ~StrategyPathData() = default;
    // No points, no strip.
    virtual void Clear();

    // Appends p unless it lies within SamePointSq of the last point; a
    // point past the capacity is refused with one warning a path.
    void AppendPoint(const qlr::Vector2& p);
    // Copies point i when there is one; `out` is left as it is otherwise.
    void GetPoint(int i, qlr::Vector2& out) const;
    // True without points or when p lies farther than d from the last one.
    bool IsFarFromLast(const qlr::Vector2& p, float d) const;
    // Rebuilds the strip from the points; the number of strip records.
    int BuildStrip();

    int GetPointCount() const { return m_count; }
    const std::vector<StripRecord>& GetStrip() const { return m_strip; }

    float segmentStartWidth = 4.0f;
    float segmentEndWidth = 4.0f;
    float jointSize = 4.0f;
    float arrowSize = 6.0f;

private:
    int m_count = 0;
    qlr::Vector2 m_points[Capacity];
    std::vector<StripRecord> m_strip;
    bool m_warnedFull = false;
};

} // namespace strategymap
