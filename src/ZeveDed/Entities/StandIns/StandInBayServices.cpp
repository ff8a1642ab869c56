#include "ZeveDed/Entities/StandIns/StandInBayServices.h"

#include "ZeveDed/Entities/InteractiveSession.h"

namespace game {

UnitOwner* StandInBayServices::FindOwner(qlr::Instance* player)
{
    InteractiveSession* session = InteractiveSession::Get();
    return session && player ? session->FindPlayerByObject(player) : nullptr;
}

InteractiveEntity* StandInBayServices::ProduceUnit(GameEntity* producer, qlr::Instance*, int item)
{
    productions.emplace_back(producer, item);
    InteractiveEntity* unit = nextProduced;
    nextProduced = nullptr;
    return unit;
}

} // namespace game
