#include "ZeveDed/Entities/StandIns/StandInIslandForces.h"

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"

namespace game {

size_t StandInIslandForces::AddGroup(const std::string& name, float nominalStrength)
{
    auto group = std::make_unique<Formed>();
    group->name = name;
    group->nominalStrength = nominalStrength;
    m_groups.push_back(std::move(group));
    return m_groups.size() - 1;
}

bool StandInIslandForces::AddMember(size_t group, InteractiveEntity* entity)
{
    if (group >= m_groups.size() || !entity)
        return false;
    m_groups[group]->members.emplace_back();
    m_groups[group]->members.back().Set(entity);
    return true;
}

std::vector<IslandForces::Group> StandInIslandForces::GetGroups()
{
    std::vector<Group> groups;
    for (const auto& formed : m_groups) {
        Group group;
        group.name = formed->name;
        group.nominalStrength = formed->nominalStrength;
        for (const TrackingRef<InteractiveEntity>& member : formed->members)
            if (InteractiveEntity* entity = member.Get(); entity && entity->GetAI())
                group.members.push_back(entity);
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace game
