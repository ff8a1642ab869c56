#include "ZeveDed/Entities/StandIns/StandInMapOrderQueries.h"

namespace game {

void StandInMapOrderQueries::Pair(const EntityBasic* first, const EntityBasic* second)
{
    m_pairs.insert({first, second});
    m_pairs.insert({second, first});
}

bool StandInMapOrderQueries::BuildingTargetTest(GameEntity* building, GameEntity*, int which)
{
    return which >= 1 && which <= 3 && Told(building).targetTests[which - 1];
}

bool StandInMapOrderQueries::GetAttachedObjectFlags(GameEntity* building, std::uint32_t& flags)
{
    const Answers& told = Told(building);
    flags = told.attached ? told.attachedFlags : 0;
    return told.attached;
}

bool StandInMapOrderQueries::RecordsPair(const EntityBasic* first, const EntityBasic* second)
{
    return first && second && m_pairs.count({first, second}) != 0;
}

const StandInMapOrderQueries::Answers& StandInMapOrderQueries::Told(const GameEntity* entity) const
{
    static const Answers untold;
    const auto it = m_answers.find(entity);
    return it == m_answers.end() ? untold : it->second;
}

} // namespace game
