#include "ZeveDed/Entities/StandIns/StandInOwnerRegistry.h"

#include <string>

#include "standins/GameStandIns.h"

namespace gamestandins {

void StandInOwnerRegistry::Move(unsigned entity, int from, int to)
{
    m_owners[entity] = to;
    ++m_moves;
    StepLog().push_back("owner " + std::to_string(from) + " " + std::to_string(to));
}

int StandInOwnerRegistry::OwnerOf(unsigned entity) const
{
    const auto it = m_owners.find(entity);
    return it == m_owners.end() ? -1 : it->second;
}

} // namespace gamestandins
