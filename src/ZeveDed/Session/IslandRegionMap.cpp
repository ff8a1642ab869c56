#include "ZeveDed/Session/IslandRegionMap.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/World/IslandModel.h"

const VoronoiGenerator::Options IslandRegionMap::RunOptions = {1, 32000.0f, 0};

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
    if (m_generator)
        m_generator->Run(MakeSites(islands), RunOptions);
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
        const float area = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        if (area == 0.0f)
            continue;
        const float u = ((b.y - c.y) * (point.x - c.x) + (c.x - b.x) * (point.y - c.y)) / area;
        const float v = ((c.y - a.y) * (point.x - c.x) + (a.x - c.x) * (point.y - c.y)) / area;
        const float w = 1.0f - u - v;
        if (u < 0.0f || v < 0.0f || w < 0.0f)
            continue;
        weights[0] = std::clamp(u, 0.0f, 1.0f);
        weights[1] = std::clamp(v, 0.0f, 1.0f);
        weights[2] = std::clamp(w, 0.0f, 1.0f);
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
