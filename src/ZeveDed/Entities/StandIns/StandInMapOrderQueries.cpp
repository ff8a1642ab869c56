#include "ZeveDed/Entities/StandIns/StandInMapOrderQueries.h"

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"

namespace game {

namespace {

unsigned MapQueryKeyOf(const GameEntity* entity)
{
    return entity ? entity->GetSerial() : 0;
}

} // namespace

StandInMapOrderQueries::Answers& StandInMapOrderQueries::Of(const GameEntity* entity)
{
    return m_answers[MapQueryKeyOf(entity)];
}

void StandInMapOrderQueries::Pair(const EntityBasic* first, const EntityBasic* second)
{
    if (!first || !second)
        return;
    m_pairs.insert({first->GetSerial(), second->GetSerial()});
    m_pairs.insert({second->GetSerial(), first->GetSerial()});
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
    return first && second && m_pairs.count({first->GetSerial(), second->GetSerial()}) != 0;
}

const StandInMapOrderQueries::Answers& StandInMapOrderQueries::Told(const GameEntity* entity) const
{
    static const Answers untold;
    const auto it = m_answers.find(MapQueryKeyOf(entity));
    return it == m_answers.end() ? untold : it->second;
}

} // namespace game
