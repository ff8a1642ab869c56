// A side's map of threat over the ground: a coarse grid of cells, each
// holding how dangerous its place is because of the side's armed units, 0
// to 10. Units stamp their threat in and out as they move (Stamp); a
// rebuild sweeps the grid from scratch, one cell per RebuildStep.
//
// The grid's box snaps outward to the cell grid, half a cell past the
// multiples of the cell size on each side, and spans every height. Every
// change is clamped to [0, 10] as it is made, so a stamp added and removed
// again can leave a cell lower than before (a cell at 9 that takes 3 holds
// 10, and falls to 7 when the stamp goes).
//
// Threads: the main thread stamps and rebuilds while the pathfinder thread
// samples; the cells are relaxed atomics, so a sample sees either the value
// before a change or the one after it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "math/qlr_vector.h"

class ThreatMapWorld;
class ThreatUnit;

class ThreatMap {
public:
    static constexpr float kMaxThreat = 10.0f;

    // The side is the id its set is kept under (0: no side); the world
    // answers the rebuild's units and the cell heights (null: no units,
    // every cell at height 0).
    ThreatMap(const qlr::AAB& box, float cellSize, std::uint32_t side, const ThreatMapWorld* world);
    ThreatMap(const ThreatMap&) = delete;
    ThreatMap& operator=(const ThreatMap&) = delete;
    virtual ~ThreatMap();

    // Recomputes the cell the running sweep has reached and answers false;
    // once every cell is done, ends the sweep and answers true (n cells take
    // n + 1 calls). A sweep gathers the side's units when it starts.
    virtual bool RebuildStep();
    // The value of the point's cell; 0 outside the box.
    virtual float Sample(const qlr::Vector3& point) const;
    // A map that follows an object rather than lying still; this grid does not.
    virtual bool IsMoving() const { return false; }
    // The serial of the unit a moving map follows; 0 here.
    virtual std::uint32_t GetFollowedSerial() const { return 0; }

    // False when the box does not hold the point; else its cell, clamped
    // into the grid.
    bool CellOf(const qlr::Vector3& point, int& column, int& row) const;
    // The centre of the cell of that index (row by row), on the ground.
    qlr::Vector3 CellCentre(int index) const;

    // The unit's threat at the point when it stands at from (the zero
    // vector: where it stands now): half its firepower, falling off
    // linearly to 0 at its weapons' reach, full half within 1 unit.
    static float UnitThreat(const ThreatUnit& unit, const qlr::Vector3& point, const qlr::Vector3& from);
    // Adds (or removes) the unit's threat, as it stands at position, in
    // every cell of the box position +- range.
    void Stamp(const ThreatUnit& unit, const qlr::Vector3& position, float range, bool add);

    const qlr::AAB& GetBounds() const { return m_bounds; }
    float GetCellSize() const { return m_cellSize; }
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    int GetCellCount() const { return m_cellCount; }
    int GetProgress() const { return m_progress; }
    std::uint32_t GetSide() const { return m_side; }
    float GetValue(int index) const { return m_values[index].load(std::memory_order_relaxed); }

private:
    void SetValue(int index, float value) { m_values[index].store(value, std::memory_order_relaxed); }

    std::uint32_t m_side;
    const ThreatMapWorld* m_world;
    qlr::AAB m_bounds;
    float m_cellSize;
    std::unique_ptr<std::atomic<float>[]> m_values;
    int m_cellCount = 0;
    int m_columns = 1;
    int m_rows = 1;
    int m_progress = 0;
    std::vector<std::uint32_t> m_units;
};
