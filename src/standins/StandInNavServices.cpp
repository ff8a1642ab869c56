#include "standins/StandInNavServices.h"

#include <cmath>

namespace gamestandins {

int StandInNavServices::CollectThreatMaps(int player, std::vector<const NavThreatMap*>& out) const
{
    std::lock_guard<std::mutex> hold(m_mapsLock);
    int added = 0;
    for (const auto& [owner, map] : m_maps) {
        if (owner == player)
            continue;
        out.push_back(map.get());
        ++added;
    }
    return added;
}

const NavThreatMap* StandInNavServices::GetThreatMap(int player) const
{
    std::lock_guard<std::mutex> hold(m_mapsLock);
    const auto found = m_maps.find(player);
    return found == m_maps.end() ? nullptr : found->second.get();
}

bool StandInNavServices::GetWorldTime(double& milliseconds) const
{
    if (!HasAIWorld())
        return false;
    milliseconds = GetMilliseconds();
    return true;
}

StandInThreatMap& StandInNavServices::ThreatMapOf(int player)
{
    std::lock_guard<std::mutex> hold(m_mapsLock);
    std::unique_ptr<StandInThreatMap>& map = m_maps[player];
    if (!map)
        map = std::make_unique<StandInThreatMap>();
    return *map;
}

void StandInNavServices::AdvanceMilliseconds(double milliseconds)
{
    if (milliseconds > 0.0)
        m_ticks.fetch_add(static_cast<std::uint64_t>(std::llround(milliseconds * 1000.0)));
}

} // namespace gamestandins
