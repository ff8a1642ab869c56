#include "ZeveDed/Session/IslandRegionMap.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/World/IslandModel.h"
#include "core/qlr_logseam.h"

const VoronoiGenerator::Options IslandRegionMap::RunOptions = {true, 32000.0f, 0.0f};

std::vector<qlr::Vector2> IslandRegionMap::MakeSites(const std::vector<IslandModel*>& islands)
{
    std::vector<qlr::Vector2> sites;
    std::vector<std::size_t> marked;
    bool any = false;
    qlr::Vector2 min(0.0f), max(0.0f);
    for (std::size_t i = 0; i < islands.size(); ++i) {
        const qlr::Vector3 position = islands[i] ? islands[i]->GetPosition() : qlr::Vector3(0.0f, 0.0f, 0.0f);
        sites.emplace_back(position.x, position.y);
        if (!islands[i] || !islands[i]->IsEnabledInGame()) {
            marked.push_back(i);
            continue;
        }
        min = any ? qlr::Vector2(std::min(min.x, position.x), std::min(min.y, position.y)) : sites.back();
        max = any ? qlr::Vector2(std::max(max.x, position.x), std::max(max.y, position.y)) : sites.back();
        any = true;
    }
    if (marked.empty())
        return sites;
    const qlr::Vector2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    const float dx = max.x - min.x, dy = max.y - min.y;
    const float radius = 2.0f * std::sqrt(dx * dx + dy * dy);
    const float step = 6.2831853f / float(marked.size());
    for (std::size_t k = 0; k < marked.size(); ++k) {
        const float angle = step * float(k);
        sites[marked[k]] = qlr::Vector2(centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius);
    }
    return sites;
}

void IslandRegionMap::Build(const std::vector<IslandModel*>& islands)
{
    m_generator = VoronoiGenerator::Make();
    if (!m_generator)
        return;
    if (m_generator->Run(MakeSites(islands), RunOptions))
        qlr::LogSeamF(0, "Strategy map: Voronoi %d cells", m_generator->GetCellCount());
    else
        qlr::LogSeamF(3, "!!! Strategy map: no Voronoi diagram of %zu islands", islands.size());
}

void IslandRegionMap::GetBounds(qlr::Vector2& min, qlr::Vector2& max) const
{
    min = max = qlr::Vector2(0.0f);
    if (m_generator)
        m_generator->GetBounds(min, max);
}

const VoronoiGenerator::Triangle& IslandRegionMap::FindTriangle(const qlr::Vector2& point, float weights[3]) const
{
    weights[0] = weights[1] = weights[2] = 0.0f;
    const int count = m_generator ? m_generator->GetTriangleCount() : 0;
    for (int i = 0; i < count; ++i) {
        const VoronoiGenerator::Triangle& triangle = m_generator->GetTriangle(i);
        const qlr::Vector2 a = triangle.corners[0], b = triangle.corners[1], c = triangle.corners[2];
        // A triangle of no area holds no point (its weights would say all).
        if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) == 0.0f)
            continue;
        float found[3];
        VoronoiGenerator::TriangleWeights(a, b, c, point, found);
        if (!VoronoiGenerator::PointInTriangle(found))
            continue;
        for (int k = 0; k < 3; ++k)
            weights[k] = std::clamp(found[k], 0.0f, 1.0f);
        return triangle;
    }
    return m_none;
}

int IslandRegionMap::FindNearestIsland2D(int start, const qlr::Vector2& point)
{
    if (!m_generator)
        return -1;
    const int cell = m_generator->FindCell(start, point);
    if (cell < 0 || (start >= 0 && cell == start))
        return -1;
    return cell;
}
