// Finds the cell a query ends in (a query for a point ends in one cell):
// the last cell visited and its rectangle.
#pragma once

#include "AILib/ResultVisitor.h"

class CellLocator : public ResultVisitor {
public:
    CellLocator() : m_min(0.0f, 0.0f), m_max(0.0f, 0.0f) {}

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override;
    int GetResultCount() const override { return m_pCell ? 1 : 0; }
    // The cell whatever the index; null when none was visited.
    ObjectIndexCell* GetResult(int) const override { return m_pCell; }

    const qlr::Vector2& GetMin() const { return m_min; }
    const qlr::Vector2& GetMax() const { return m_max; }
    // Whether the point lies in the found cell's rectangle (borders
    // included); false when no cell was found.
    bool CellHolds(const qlr::Vector3& point) const;

private:
    ObjectIndexCell* m_pCell = nullptr;
    qlr::Vector2 m_min;
    qlr::Vector2 m_max;
};
