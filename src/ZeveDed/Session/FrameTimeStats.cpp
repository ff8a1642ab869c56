#include "ZeveDed/Session/FrameTimeStats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

double FrameTimeStats::Percentile(double share) const
{
    if (m_times.empty())
        return 0.0;
    const double clamped = std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 1.0;
    std::vector<double> sorted(m_times);
    const std::size_t n = sorted.size();
    const auto rank = static_cast<std::size_t>(std::ceil(clamped * double(n)));
    const std::size_t index = rank == 0 ? 0 : std::min(rank, n) - 1;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(index), sorted.end());
    return sorted[index];
}

double FrameTimeStats::Slowest() const
{
    return m_times.empty() ? 0.0 : *std::max_element(m_times.begin(), m_times.end());
}

double FrameTimeStats::Total() const
{
    return std::accumulate(m_times.begin(), m_times.end(), 0.0);
}
