// Stand-in: a unit's strategy object as far as the session's orders need
// it: its path on the strategic map (2D points in sailing order), the
// island it is bound for, and whether an order drives it.
#pragma once

#include <cstddef>
#include <vector>

#include "math/qlr_vector.h"

class StrategyObject {
public:
    const std::vector<qlr::Vector2>& GetPath() const { return m_path; }
    size_t GetPointCount() const { return m_path.size(); }
    bool IsEmpty() const { return m_path.empty(); }
    // The last point; (0, 0) for an empty path.
    qlr::Vector2 GetLastPoint() const { return m_path.empty() ? qlr::Vector2(0.0f, 0.0f) : m_path.back(); }
    void AppendPoint(const qlr::Vector2& point) { m_path.push_back(point); }
    // Appends a target unless it lies within 0.001 of the last point.
    void SetTargetPosition(const qlr::Vector2& point);
    void Reset() { m_path.clear(); }

    // The island the unit records as its destination (-1: none).
    void SetDestinationIsland(int island) { m_destinationIsland = island; }
    int GetDestinationIsland() const { return m_destinationIsland; }
    // Whether an order of the player drives the unit along its path.
    void SetHasOrder(bool order) { m_hasOrder = order; }
    bool HasOrder() const { return m_hasOrder; }

private:
    std::vector<qlr::Vector2> m_path;
    int m_destinationIsland = -1;
    bool m_hasOrder = false;
};
