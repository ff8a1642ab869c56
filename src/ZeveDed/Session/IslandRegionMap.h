// The sea of the strategic map divided into regions, one per island: the
// Voronoi diagram of the islands' positions (in the game's island list
// order), through which a point is attributed to the island whose region
// holds it. Islands not enabled in the game still get a region, far out:
// they are placed evenly on a ring around the enabled islands, so that the
// enabled ones share the sea between them.
#pragma once

#include <memory>
#include <vector>

#include "ZeveDed/StrategyMap/VoronoiGenerator.h"
#include "math/qlr_vector.h"

class IslandModel;

class IslandRegionMap {
public:
    // The options of the diagram's run.
    static const VoronoiGenerator::Options RunOptions;

    // The sites of the islands, in list order: an enabled island's x and y;
    // the others, in list order, on the circle around the enabled islands'
    // rectangle's centre with a radius of twice its diagonal, at angles
    // 0, step, 2 step ... (step = 2 pi / their number).
    static std::vector<qlr::Vector2> MakeSites(const std::vector<IslandModel*>& islands);

    // A new diagram of the islands (the one before is dropped); none when
    // no generator can be made.
    void Build(const std::vector<IslandModel*>& islands);
    // Deletes the diagram.
    void Release() { m_generator.reset(); }
    VoronoiGenerator* GetGenerator() const { return m_generator.get(); }

    // The diagram's corners; (0, 0) both without one.
    void GetBounds(qlr::Vector2& min, qlr::Vector2& max) const;
    // The first triangle holding the point, with its three barycentric
    // weights clamped to [0, 1]; the "none" triangle (cells -1, weights 0)
    // when none holds it.
    const VoronoiGenerator::Triangle& FindTriangle(const qlr::Vector2& point, float weights[3]) const;
    // The island whose region holds the point, walking from the start cell
    // (-1: where the last walk ended); -1 without a diagram, for a point off
    // the diagram, or when the walk ends in the start cell it was given.
    int FindNearestIsland2D(int start, const qlr::Vector2& point);

private:
    std::unique_ptr<VoronoiGenerator> m_generator;
    VoronoiGenerator::Triangle m_none;
};
