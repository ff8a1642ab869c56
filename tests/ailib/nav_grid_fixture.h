// Grids drawn as text for the navigation tests: one character per cell, the
// first line the top row (the largest y), cells of 10 units with their
// centres 5 units in, from the origin. The characters:
//   .  open ground (0x01)       #  blocked (0x02)
//   r  road (0x08)              m  marked: only for units that may pass (0x04)
//   a  barred to agent 1 (0x10) A  road barred to agent 1 (0x18)
//   _  no flags at all
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/GridGraph.h"
#include "AILib/Pathfinding/StampShape.h"
#include "AILib/Pathfinding/NavUnit.h"

namespace navtest {

constexpr float kCell = 10.0f;

inline std::uint8_t FlagsOf(char symbol)
{
    switch (symbol) {
    case '.': return 0x01;
    case '#': return 0x02;
    case 'r': return 0x08;
    case 'm': return 0x04;
    case 'a': return 0x10;
    case 'A': return 0x18;
    case '_': return 0x00;
    default: ADD_FAILURE() << "unknown cell symbol '" << symbol << "'"; return 0x00;
    }
}

inline char SymbolOf(std::uint8_t flags)
{
    switch (flags) {
    case 0x01: return '.';
    case 0x02: return '#';
    case 0x08: return 'r';
    case 0x04: return 'm';
    case 0x10: return 'a';
    case 0x18: return 'A';
    case 0x00: return '_';
    default: return '?';
    }
}

// The grid of the drawing; lines must be of one length.
inline std::unique_ptr<GridGraph> MakeGrid(const std::vector<std::string>& lines)
{
    auto grid = std::make_unique<GridGraph>();
    const int height = static_cast<int>(lines.size());
    const int width = height ? static_cast<int>(lines[0].size()) : 0;
    const qlr::AAB bounds(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(width * kCell, height * kCell, 100.0f));
    EXPECT_TRUE(grid->SetUp(bounds, width, height, kCell, kCell, kCell / 2, kCell / 2, 0x01));
    for (int line = 0; line < height; ++line) {
        EXPECT_EQ(static_cast<int>(lines[line].size()), width) << "line " << line;
        for (int column = 0; column < width && column < static_cast<int>(lines[line].size()); ++column)
            grid->SetCellFlags(grid->NodeOfCell(column, height - 1 - line), FlagsOf(lines[line][column]));
    }
    return grid;
}

// The grid's flags drawn the same way ('?' for a byte without a symbol).
inline std::vector<std::string> Draw(const GridGraph& grid)
{
    std::vector<std::string> lines;
    for (int row = grid.GetHeightInCells() - 1; row >= 0; --row) {
        std::string line;
        for (int column = 0; column < grid.GetWidth(); ++column)
            line += SymbolOf(grid.GetCellFlags(grid.NodeOfCell(column, row)));
        lines.push_back(line);
    }
    return lines;
}

// The centre of a cell.
inline qlr::Vector3 Centre(int column, int row)
{
    return qlr::Vector3(column * kCell + kCell / 2, row * kCell + kCell / 2, 0.0f);
}

// A unit with a navigation profile of an agent id and profile flags.
class ProfileUnit : public NavUnit {
public:
    explicit ProfileUnit(std::int32_t agentId, std::uint8_t profileFlags = AITuningRecord().profileFlags)
    {
        profile.agentId = agentId;
        profile.profileFlags = profileFlags;
    }
    const AITuningRecord* GetNavigationProfile() const override { return &profile; }

    AITuningRecord profile;
};

// A box in the plane as an obstacle: a point is clear outside it.
class BoxShape : public StampShape {
public:
    BoxShape(float x0, float y0, float x1, float y1) : box(qlr::Vector3(x0, y0, -1e6f), qlr::Vector3(x1, y1, 1e6f)) {}
    void GetBounds(qlr::AAB& out) const override { out = box; }
    bool IsPointClear(const qlr::Vector3& p, const NavUnit*) const override
    {
        return !(p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y);
    }

    qlr::AAB box;
};

} // namespace navtest
