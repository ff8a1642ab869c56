// The key points' grid as a Voronoi diagram of their positions (with its
// triangles, widened by 32000 units on every side): a point's nearest cell
// is the one the diagram's walk ends in. Without a diagram generator there
// is no grid.
#pragma once

#include <memory>
#include <vector>

#include "ZeveDed/AI/KeyPointGrid.h"
#include "ZeveDed/StrategyMap/VoronoiGenerator.h"

class VoronoiKeyPointGrid : public KeyPointGrid {
public:
    explicit VoronoiKeyPointGrid(std::unique_ptr<VoronoiGenerator> diagram) : m_diagram(std::move(diagram)) {}

    // Null without a generator, or for no points.
    static std::unique_ptr<KeyPointGrid> Make(const std::vector<qlr::Vector2>& points);

    int FindNearestCell(const qlr::Vector2& point, int start) override;

private:
    std::unique_ptr<VoronoiGenerator> m_diagram;
};
