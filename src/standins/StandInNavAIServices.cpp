#include "standins/StandInNavAIServices.h"

#include "standins/StandInNavUnit.h"

namespace gamestandins {

void StandInNavAIServices::SetThreatMap(int player, const NavThreatMap* map)
{
    if (map)
        m_Maps[player] = map;
    else
        m_Maps.erase(player);
}

int StandInNavAIServices::GetPlayerOf(const NavUnit& unit) const
{
    const auto* known = dynamic_cast<const StandInNavUnit*>(&unit);
    return known ? known->GetPlayer() : -1;
}

int StandInNavAIServices::CollectThreatMaps(int player, std::vector<const NavThreatMap*>& out) const
{
    int added = 0;
    for (const auto& [owner, map] : m_Maps)
        if (owner != player) {
            out.push_back(map);
            ++added;
        }
    return added;
}

const NavThreatMap* StandInNavAIServices::GetThreatMap(int player) const
{
    const auto found = m_Maps.find(player);
    return found == m_Maps.end() ? nullptr : found->second;
}

bool StandInNavAIServices::GetWorldTime(double& milliseconds) const
{
    if (!m_HasWorld)
        return false;
    milliseconds = m_WorldTime;
    return true;
}

} // namespace gamestandins
