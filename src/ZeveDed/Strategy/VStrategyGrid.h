// The flat grid of lines over the strategic map: a line list built on the
// CPU into its visual object's vertex buffer whenever its size changes. A
// plain grid draws rowCount lines along x spread over the y extent and
// columnCount lines along y spread over the x extent, borders included;
// one with s >= 2 subdivisions draws only the s - 1 inner lines of every
// cell, so that a plain and a subdivided grid of the same counts and sizes
// draw disjoint lines. The grid lies in the object's x-y plane at z = 0,
// centred on its origin. Fewer than two rows or columns make no grid.
#pragma once

#include <cstdint>
#include <memory>

#include "ZeveDed/Entities/StrategyGridLines.h"
#include "ZeveDed/Strategy/StandIns/VStrategyObject.h"

class VStrategyGrid : public VStrategyObject, public game::StrategyGridLines {
public:
    static constexpr std::uint32_t LineList = 2;
    static constexpr std::uint32_t DiscardLock = 0x2000;
    // The strategic map's two grids.
    static constexpr const char* CoarseMaterial = "gui/strategic/gridline";
    static constexpr const char* FineMaterial = "gui/strategic/gridlinefine";
    static constexpr std::uint32_t FineSubdivisions = 10;

    // Nothing is built until the first size is set.
    VStrategyGrid(const char* materialName, std::uint32_t rowCount, std::uint32_t columnCount,
                  std::uint32_t subdivisions);

    // The maker the game's set-up chooses.
    static std::unique_ptr<game::StrategyGridLines> Make(const char* material, unsigned rows, unsigned columns,
                                                         unsigned subdivisions);

    // Sizes equal to the current ones change nothing while the grid is
    // built; otherwise they are stored and the grid rebuilt.
    void SetSize(qlr::Entity* entity, float sizeX, float sizeY) override;
    // Lays the lines into a buffer made for their count, sets the bounding
    // box (that of the lines along x) and the built flag, and marks the
    // entity's visual changed. When the buffer cannot be made or locked
    // nothing is built and the built flag is clear.
    void Rebuild(qlr::Entity* entity);
    void Rebuild() { Rebuild(nullptr); }

    float GetSizeX() const { return m_sizeX; }
    float GetSizeY() const { return m_sizeY; }
    std::uint32_t GetRowCount() const { return m_rowCount; }
    std::uint32_t GetColumnCount() const { return m_columnCount; }
    std::uint32_t GetSubdivisions() const { return m_subdivisions; }
    // The vertices the counts give (2 per line).
    std::uint32_t CountVertices() const;

private:
    float m_sizeX = 0.0f;
    float m_sizeY = 0.0f;
    std::uint32_t m_rowCount;
    std::uint32_t m_columnCount;
    std::uint32_t m_subdivisions;
    // Counts below 2 are said once.
    bool m_toldTooFew = false;
};
