#include "standins/StandInPathSearchAI.h"

#include "standins/StandInNavUnit.h"

namespace gamestandins {

namespace {

// The player of a unit; -1 for none.
int PlayerOf(const NavUnit* unit)
{
    const auto* known = dynamic_cast<const StandInNavUnit*>(unit);
    return known ? known->GetPlayer() : -1;
}

} // namespace

void StandInPathSearchAI::SetThreatMap(int player, const ThreatMapSet* map)
{
    if (map)
        m_Maps[player] = map;
    else
        m_Maps.erase(player);
}

bool StandInPathSearchAI::GetWorldTime(double* ms) const
{
    if (!m_HasWorld)
        return false;
    *ms = m_WorldTime;
    return true;
}

int StandInPathSearchAI::CollectThreatMaps(const NavUnit* unit, std::vector<const ThreatMapSet*>& maps) const
{
    const int player = PlayerOf(unit);
    for (const auto& [owner, map] : m_Maps)
        if (owner != player)
            maps.push_back(map);
    return static_cast<int>(maps.size());
}

const ThreatMapSet* StandInPathSearchAI::GetThreatMap(const NavUnit* unit) const
{
    const auto found = m_Maps.find(PlayerOf(unit));
    return found == m_Maps.end() ? nullptr : found->second;
}

} // namespace gamestandins
