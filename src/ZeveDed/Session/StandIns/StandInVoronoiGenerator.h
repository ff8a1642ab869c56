// Stand-in: the strategy layer's Voronoi generator until it lands. It keeps
// the sites and options of its last run; its bounds are the sites' box, it
// makes no triangles, and a walk answers the cell of the site nearest to
// the point (the cell that holds it), ties to the lower index, without
// stepping through neighbours.
#pragma once

#include <memory>
#include <vector>

#include "ZeveDed/StrategyMap/VoronoiGenerator.h"

class StandInVoronoiGenerator : public VoronoiGenerator {
public:
    static std::unique_ptr<VoronoiGenerator> Make() { return std::make_unique<StandInVoronoiGenerator>(); }

    void Run(const std::vector<qlr::Vector2>& sites, const Options& options) override;
    int GetCellCount() const override { return static_cast<int>(m_sites.size()); }
    void GetBounds(qlr::Vector2& min, qlr::Vector2& max) const override
    {
        min = m_min;
        max = m_max;
    }
    int GetTriangleCount() const override { return 0; }
    // There are none to give: the "none" triangle.
    const Triangle& GetTriangle(int) const override { return m_none; }
    int FindCell(int start, const qlr::Vector2& point) override;

    const std::vector<qlr::Vector2>& GetSites() const { return m_sites; }
    const Options& GetOptions() const { return m_options; }
    unsigned GetRuns() const { return m_runs; }
    int GetLastCell() const { return m_last; }

private:
    std::vector<qlr::Vector2> m_sites;
    Options m_options;
    qlr::Vector2 m_min{0.0f, 0.0f};
    qlr::Vector2 m_max{0.0f, 0.0f};
    Triangle m_none;
    unsigned m_runs = 0;
    int m_last = 0;
};
