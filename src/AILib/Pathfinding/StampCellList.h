// The cell list a grid's stamping collects into, kept between stampings.
// One stamping uses it at a time (Begin waits for the one before to End);
// while a stamping runs the list is registered with the engine's memory
// manager, whose flushes give its spare room back (a full flush frees it
// when it holds nothing). A flush from another thread while the list is in
// use, or one that comes from inside an append, leaves it as it is.
#pragma once

#include <atomic>
#include <mutex>

#include "common/qlr_containers.h"
#include "common/qlr_refcount.h"

class StampCellList : public qlr::FlushableObject {
public:
    StampCellList() = default;
    StampCellList(const StampCellList&) = delete;
    StampCellList& operator=(const StampCellList&) = delete;
    ~StampCellList() override;

    // Empties the list for a stamping and registers it.
    void Begin();
    // Unregisters the list; its cells stay until the next Begin.
    void End();

    // False when memory refused the room.
    bool Add(int cell);
    int Count() const { return static_cast<int>(m_cells.Count()); }
    const int* GetData() const { return m_cells.GetData(); }
    unsigned GetCapacity() const { return m_cells.Capacity(); }

    void Flush(qlr::uint level) override;

private:
    qlr::Array<int> m_cells;
    std::recursive_mutex m_use;
    std::atomic<bool> m_adding{false};
    bool m_registered = false;
};
