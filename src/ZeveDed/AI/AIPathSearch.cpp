#include "ZeveDed/AI/AIPathSearch.h"

#include "AILib/AIManager.h"
#include "AILib/Object.h"
#include "AILib/Pathfinding/PathRequestManager.h"

bool AIPathSearch::HasPathRequestManager() const
{
    return PathRequestManager::Get() != nullptr;
}

bool AIPathSearch::GetWorldTime(double* ms) const
{
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (!manager || !manager->HasAIWorld())
        return false;
    if (ms)
        *ms = static_cast<double>(manager->GetWorldTime());
    return true;
}

int AIPathSearch::CollectThreatMaps(const NavUnit* unit, std::vector<const ThreatMapSet*>& maps) const
{
    if (const tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->CollectThreatMaps(unit, maps);
    return static_cast<int>(maps.size());
}

const ThreatMapSet* AIPathSearch::GetThreatMap(const NavUnit* unit) const
{
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    const auto* object = dynamic_cast<const Object*>(unit);
    if (!manager || !object)
        return nullptr;
    return manager->GetThreatMap(object->GetSideId());
}
