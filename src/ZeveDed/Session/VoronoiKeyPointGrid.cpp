#include "ZeveDed/Session/VoronoiKeyPointGrid.h"

std::unique_ptr<KeyPointGrid> VoronoiKeyPointGrid::Make(const std::vector<qlr::Vector2>& points)
{
    if (points.empty())
        return nullptr;
    std::unique_ptr<VoronoiGenerator> diagram = VoronoiGenerator::Make();
    if (!diagram)
        return nullptr;
    VoronoiGenerator::Options options;
    options.triangles = true;
    options.margin = 32000.0f;
    // Points that give no diagram (not finite) give no grid.
    if (!diagram->Run(points, options))
        return nullptr;
    return std::make_unique<VoronoiKeyPointGrid>(std::move(diagram));
}

int VoronoiKeyPointGrid::FindNearestCell(const qlr::Vector2& point, int start)
{
    if (start >= m_diagram->GetCellCount())
        start = -1;
    return m_diagram->FindCell(start, point);
}
