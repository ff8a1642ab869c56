#include "AILib/SensorTable.h"

#include <algorithm>

namespace tideai {

bool SensorTable::Add(std::int32_t key, std::unique_ptr<AISensor> sensor)
{
    if (!sensor || m_sensors.count(key))
        return false;
    m_sensors.emplace(key, std::move(sensor));
    return true;
}

AISensor* SensorTable::Find(std::int32_t key) const
{
    const auto it = m_sensors.find(key);
    return it == m_sensors.end() ? nullptr : it->second.get();
}

const std::vector<Object*>& SensorTable::GetCandidates(std::int32_t key) const
{
    return m_sensors.at(key)->GetCandidates();
}

float SensorTable::GetMaxRange() const
{
    float range = 0.0f;
    for (const auto& [key, sensor] : m_sensors)
        range = std::max(range, sensor->GetRange());
    return range;
}

bool SensorTable::Collect()
{
    m_candidates.clear();
    m_scratch.clear();
    bool ran = false;
    for (const auto& [key, sensor] : m_sensors) {
        if (sensor->Collect(m_scratch)) {
            ran = true;
            if (sensor->FeedsTargeting())
                for (Object* object : m_scratch)
                    m_candidates.push_back({ObjectRef(object), key});
        }
        m_scratch.clear();
    }
    return ran;
}

bool SensorTable::Collect(std::vector<Object*>& candidates)
{
    const bool ran = Collect();
    for (const Candidate& candidate : m_candidates)
        candidates.push_back(candidate.object.Get());
    return ran;
}

void SensorTable::Clear()
{
    m_candidates.clear();
    m_sensors.clear();
}

} // namespace tideai
