#include "standins/StandInThreatMap.h"

#include <algorithm>

namespace gamestandins {

void StandInThreatMap::AddSource(const qlr::AAB& bounds, float threat)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_sources.push_back({bounds, threat});
}

void StandInThreatMap::Clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_sources.clear();
}

float StandInThreatMap::GetThreatAt(const qlr::Vector3& point) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    float sum = 0.0f;
    for (const Source& source : m_sources)
        if (source.bounds.Contains(point))
            sum += source.threat;
    return std::clamp(sum, 0.0f, kMaxThreat);
}

} // namespace gamestandins
