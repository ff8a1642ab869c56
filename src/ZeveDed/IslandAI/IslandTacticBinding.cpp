#include "ZeveDed/IslandAI/IslandTacticBinding.h"

#include "world/qlr_entitysource.h"

namespace game {

IslandTacticBinding::IslandTacticBinding(const qlr::Class* cls, const qlr::EntitySource* source)
    : WayPointBase(cls, source)
{
    ReadBindingKeys(source);
}

void IslandTacticBinding::InitFromSource(const qlr::EntitySource* source)
{
    WayPointBase::InitFromSource(source);
    ReadBindingKeys(source);
}

void IslandTacticBinding::ReadBindingKeys(const qlr::EntitySource* source)
{
    if (!source)
        return;
    SetOrigin(ReadCoords(source));
    Update();
}

} // namespace game
