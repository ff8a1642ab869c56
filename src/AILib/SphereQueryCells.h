// The cells an object-index query visits, in visiting order: the scratch
// list of one of the AI scripts' sphere queries, kept for the whole run and
// emptied before each query. Its memory goes back when the memory manager
// flushes (ScratchListFlusher). Main thread only, and not reentrant.
#pragma once

#include "AILib/QueryVisitor.h"
#include "AILib/ScratchListFlusher.h"
#include "common/qlr_containers.h"

class ObjectIndexCell;

class SphereQueryCells : public QueryVisitor {
public:
    SphereQueryCells() = default;
    ~SphereQueryCells() = default;
    SphereQueryCells(const SphereQueryCells&) = delete;
    SphereQueryCells& operator=(const SphereQueryCells&) = delete;

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override;
    void Clear() { m_cells.Clear(); }
    const qlr::Array<ObjectIndexCell*>& GetCells() const { return m_cells; }
    qlr::uint GetCapacity() const { return m_cells.Capacity(); }

private:
    qlr::Array<ObjectIndexCell*> m_cells;
    ScratchListFlusher<qlr::Array<ObjectIndexCell*>> m_flusher{m_cells};
};
