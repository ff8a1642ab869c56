// Which island, island owner or script-held object a test sees, told by
// what it is rather than by its address: an island by its name (each test
// names its islands apart), "none" for null; an owner by the owner serial
// of the side it is (0 for null, or for an owner that is no side); an
// object the scripts hold by the serial of what it is.
#pragma once

#include <string>
#include <vector>

#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/World/IslandOwner.h"
#include "script/qlr_instance.h"
#include "support/identity.h"
#include "support/instance_identity.h"
#include "world/qlr_entity.h"

inline std::string IslandNameOf(const IslandModel* island)
{
    return island ? island->GetName() : std::string("none");
}

// An island the entities see by its face: the island model's name ("none"
// also for a face that is no island model).
inline std::string IslandNameOf(const game::IslandFace* island)
{
    return IslandNameOf(dynamic_cast<const IslandModel*>(island));
}

// The names of a list's islands, in its order.
inline std::vector<std::string> IslandNamesOf(const std::vector<IslandModel*>& list)
{
    std::vector<std::string> names;
    for (const IslandModel* island : list)
        names.push_back(IslandNameOf(island));
    return names;
}

inline unsigned IslandOwnerSerialOf(const IslandOwner* owner)
{
    return identity::SerialOf(dynamic_cast<const game::UnitOwner*>(owner));
}

// An entity, a unit record or an AI object by its serial, a side by its
// owner serial, any other instance by the serial its context gave it; each
// kind named, so that serials of different kinds never pass for one
// another. "none" for null.
inline std::string InstanceIdOf(const qlr::Instance* instance)
{
    if (!instance)
        return "none";
    if (const auto* entity = dynamic_cast<const qlr::Entity*>(instance))
        return "entity " + std::to_string(identity::SerialOf(entity));
    if (const auto* record = dynamic_cast<const game::EntityBasic*>(instance))
        return "record " + std::to_string(identity::SerialOf(record));
    if (const auto* ai = dynamic_cast<const game::EntityAI*>(instance))
        return "AI " + std::to_string(identity::SerialOf(ai));

    if (const auto* side = dynamic_cast<const game::UnitOwner*>(instance))
        return "side " + std::to_string(side->GetOwnerSerial());
    return "instance " + std::to_string(identity::InstanceSerialOf(instance));
}
