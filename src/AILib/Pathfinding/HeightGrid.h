// A regular grid over a box in the ground plane holding one signed byte per
// cell: the height of the highest surface in the cell in steps of the height
// scale (kNoHeight: the cell has no height). The AI set-up builds one per
// terrain from the terrain's heights and the things standing on it; the
// buildings and force fields build one each over their own box.
//
// The box keeps x and y of the box given, snapped outward to the cell grid
// (each minimum to cell x floor(min / cell) - cell / 2, each maximum to
// cell x ceil(max / cell) + cell / 2), and z from -32000 to 32000. Cells are
// row-major, rows along y and columns along x; cell (c, r) covers x from
// box.min.x + c x cell to one cell further, likewise y.
#pragma once

#include <cstdint>
#include <vector>

#include "AILib/Pathfinding/NavShape.h"

namespace qlr {
class Terrain;
}

class HeightGrid : public NavShape {
public:
    static constexpr std::int8_t kNoHeight = -127;
    static constexpr std::int8_t kMaxValue = 127;
    static constexpr float kBoxBottom = -32000.0f;
    static constexpr float kBoxTop = 32000.0f;
    // The grids of the terrains.
    static constexpr float kTerrainCellSize = 512.0f;
    static constexpr float kTerrainHeightScale = 160.0f;
    // The traces that measure an entity stand this share of a cell off the
    // cell's centre.
    static constexpr float kTraceOffset = 0.3f;
    static constexpr unsigned kTraceFlags = 0x70;
    // How far behind a segment's start a triangle crossing may lie and
    // still count as a hit at the start (rounding of the crossing).
    static constexpr float kFractionSlack = 1.0e-4f;

    // Every cell starts without a height.
    HeightGrid(const qlr::AAB& box, float cellSize, float heightScale);

    // Fills every cell from the terrain: the highest of five samples (the
    // centre and the four corners) rounded up to the next step, clamped to
    // the value range. A cell where the terrain answers no sample keeps no
    // height.
    void BuildFromTerrain(const qlr::Terrain& terrain);

    void Stamp(qlr::Entity* entity, const qlr::AAB& box, bool raise) override;
    void StampEntity(qlr::Entity* entity, bool raise) override;
    void StampEntityLowered(qlr::Entity* entity, float lowering) override;
    bool GetHeight(const qlr::Vector3& point, float& height, const NavUnit* asker) const override;
    void IntersectSegment(SegmentHit& hit, const qlr::Vector3& from, const qlr::Vector3& to) const override;
    bool IsGlobal() const override { return false; }
    qlr::AAB GetWorldBox() const override { return m_box; }

    const qlr::AAB& GetBox() const { return m_box; }
    float GetCellSize() const { return m_cellSize; }
    float GetHeightScale() const { return m_heightScale; }
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    // The value of a cell (kNoHeight outside the grid).
    std::int8_t GetCell(int column, int row) const;
    void SetCell(int column, int row, std::int8_t value);
    // The cell that holds the point's x and y; false outside the grid.
    bool CellOf(const qlr::Vector3& point, int& column, int& row) const;
    qlr::Vector3 CellCentre(int column, int row) const;

protected:
    // The measuring trace against the entity alone, from the top point down
    // to the bottom one: the fraction along it where it touches the entity,
    // or a value not below 1 when it does not.
    virtual float TraceEntity(qlr::Entity* entity, const qlr::Vector3& from, const qlr::Vector3& to) const;

private:
    float CellHeight(int column, int row) const { return static_cast<float>(GetCell(column, row)) * m_heightScale; }
    // The first hit of the segment on the surface around the cell, if any
    // nearer than best.
    bool HitCell(int column, int row, const qlr::Vector3& from, const qlr::Vector3& to, SegmentHit& best) const;

    qlr::AAB m_box;
    float m_cellSize;
    float m_heightScale;
    std::vector<std::int8_t> m_cells;
    int m_columns;
    int m_rows;
};
