// Gathers every cell a query visits, in visiting order.
#pragma once

#include "AILib/ResultVisitor.h"
#include "common/qlr_containers.h"

class CellCollector : public ResultVisitor {
public:
    CellCollector() = default;

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override;
    int GetResultCount() const override { return static_cast<int>(m_cells.Count()); }
    ObjectIndexCell* GetResult(int index) const override;

private:
    qlr::Array<ObjectIndexCell*> m_cells;
};
