#include "standins/StandInThreatMap.h"

#include <algorithm>

namespace gamestandins {

void StandInThreatMap::AddSource(float minX, float minY, float maxX, float maxY, float threat)
{
    m_Sources.push_back({minX, minY, maxX, maxY, threat});
}

float StandInThreatMap::GetThreatAt(const qlr::Vector3& point) const
{
    ++m_Queries;
    float sum = 0.0f;
    for (const Source& s : m_Sources)
        if (point.x >= s.minX && point.x <= s.maxX && point.y >= s.minY && point.y <= s.maxY)
            sum += s.threat;
    return std::clamp(sum, 0.0f, 10.0f);
}

} // namespace gamestandins
