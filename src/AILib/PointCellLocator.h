// Finds the cell that holds a point, each cell taking its lower edges and
// leaving its upper ones to the next: min <= x < max and min <= y < max.
// A point on a border between cells belongs to the cell above or to the
// right of it.
#pragma once

#include "AILib/QueryVisitor.h"
#include "math/qlr_vector.h"

class PointCellLocator : public QueryVisitor {
public:
    explicit PointCellLocator(const qlr::Vector3& point) : m_point(point) {}

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override;

    ObjectIndexCell* GetCell() const { return m_pCell; }

private:
    qlr::Vector3 m_point;
    ObjectIndexCell* m_pCell = nullptr;
};
