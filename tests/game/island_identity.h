// Which island or island owner a test sees, told by what it is rather than
// by its address: an island by its name (each test names its islands
// apart), "none" for null; an owner by the owner serial of the side it is
// (0 for null, or for an owner that is no side).
#pragma once

#include <string>

#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/World/IslandOwner.h"
#include "support/identity.h"

inline std::string IslandNameOf(const IslandModel* island)
{
    return island ? island->GetName() : std::string("none");
}

inline unsigned IslandOwnerSerialOf(const IslandOwner* owner)
{
    return identity::SerialOf(dynamic_cast<const game::UnitOwner*>(owner));
}
