#include "ZeveDed/Session/StandIns/StandInVoronoiGenerator.h"

#include <algorithm>

void StandInVoronoiGenerator::Run(const std::vector<qlr::Vector2>& sites, const Options& options)
{
    m_sites = sites;
    m_options = options;
    ++m_runs;
    m_last = 0;
    m_min = m_max = sites.empty() ? qlr::Vector2(0.0f, 0.0f) : sites.front();
    for (const qlr::Vector2& site : sites) {
        m_min = qlr::Vector2(std::min(m_min.x, site.x), std::min(m_min.y, site.y));
        m_max = qlr::Vector2(std::max(m_max.x, site.x), std::max(m_max.y, site.y));
    }
}

int StandInVoronoiGenerator::FindCell(int, const qlr::Vector2& point)
{
    if (m_sites.empty() || point.x < m_min.x || point.y < m_min.y || point.x > m_max.x || point.y > m_max.y)
        return -1;
    int best = 0;
    float bestDistance = 0.0f;
    for (int i = 0; i < GetCellCount(); ++i) {
        const float dx = m_sites[std::size_t(i)].x - point.x;
        const float dy = m_sites[std::size_t(i)].y - point.y;
        const float distance = dx * dx + dy * dy;
        if (i == 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    m_last = best;
    return best;
}
